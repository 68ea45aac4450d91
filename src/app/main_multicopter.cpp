// rotorquadra-tool: the multicopter identity.
#include "app/Application.h"

int main(int argc, char** argv)
{
    return rq::RunApplication(argc, argv, rq::Identity::Multicopter);
}
