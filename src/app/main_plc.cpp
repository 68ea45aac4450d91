// voltrino-downloader: the PLC identity.
#include "app/Application.h"

int main(int argc, char** argv)
{
    return rq::RunApplication(argc, argv, rq::Identity::Plc);
}
