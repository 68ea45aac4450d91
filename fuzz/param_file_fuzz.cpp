// Arbitrary bytes as a parameter file: loading must not crash, and saving over such a file must
// write every key so that it reads back while every other key keeps its value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "params/ParamFile.h"
#include "platform/IniFile.h"

using namespace rq;

namespace {

char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

bool isParamKey(std::string_view section, std::string_view key)
{
    for (const ParamFileKey& k : ParamFile::Keys())
        if (sameName(k.section, section) && sameName(k.key, key))
            return true;
    return false;
}

bool notInFile(std::size_t byte)
{
    return byte == ParamSetRecord::Ausrichtung ||
           (byte >= ParamSetRecord::Hidden && byte < ParamSetRecord::Hidden + ParamSetRecord::HiddenCount);
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const IniFile ini(text);
    check(ini.text() == text);  // the line model keeps every byte

    ParamSetRecord record;
    record.bytes.fill(0xA5);
    const ParamFileResult loaded = ParamFile::Read(ini, record);
    if (!loaded)
        check(loaded.status == ParamFileResult::Status::Incompatible);

    record.setName("Fuzz name");
    record[ParamSetRecord::ServoNickInvert] &= 1;  // the file holds the flag, not the byte
    IniFile saved = ini;
    ParamFile::Write(saved, record);
    const IniFile reread(saved.text());

    ParamSetRecord back;
    check(static_cast<bool>(ParamFile::Read(reread, back)));
    for (std::size_t b = 0; b < ParamSetRecord::Size; ++b)
        check(notInFile(b) || back[b] == record[b]);

    for (const std::string& section : ini.sections())
        for (const std::string& key : ini.keys(section))
            if (!isParamKey(section, key))
                check(reread.value(section, key) == ini.value(section, key));
    return 0;
}
