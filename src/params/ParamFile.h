// Parameter files (.rqp): one parameter set as INI text, 68 keys in 12 sections.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "params/ParamMessage.h"
#include "params/ParamSetRecord.h"
#include "platform/IniFile.h"

namespace rq {

enum class ParamFileKeyKind {
    Name,     // text of bytes 71..81
    Version,  // IniVersion, no record byte
    Byte,     // one record byte as a decimal number
    Flag,     // byte 66 as "1" or "0"
};

struct ParamFileKey {
    std::string_view section;
    std::string_view key;
    ParamFileKeyKind kind;
    std::size_t byte;     // record byte (files of version 1)
    std::size_t oldByte;  // record byte in files of version 0 or without IniVersion
    std::int32_t def;     // taken when the key is missing or its value is no integer
};

struct ParamFileResult {
    enum class Status { Ok, Incompatible, ReadFailed, WriteFailed };
    Status status = Status::Ok;
    ParamMessage message;  // what to tell the user when not Ok
    explicit operator bool() const { return status == Status::Ok; }
};

class ParamFile {
public:
    static constexpr std::size_t KeyCount = 68;
    static constexpr std::int32_t Version = 1;  // written by every save; higher versions are refused
    static constexpr std::string_view DefaultName = "<unbenannt>";

    // The keys in the order in which a save writes them and a load reads them.
    static const std::array<ParamFileKey, KeyCount>& Keys();

    // Takes the set from INI text into the record. A file with IniVersion above 1 is refused and the
    // record left as it was; bytes 27 and 67..70 are never touched.
    static ParamFileResult Read(const IniFile& ini, ParamSetRecord& record);
    // Writes the 68 keys into the INI text, leaving its other lines as they are.
    static void Write(IniFile& ini, const ParamSetRecord& record);

    // Read from a file; a file that does not exist gives every default.
    static ParamFileResult Load(const std::string& path, ParamSetRecord& record);
    // Write into a file, keeping the other lines of a file that is already there; all or nothing.
    static ParamFileResult Save(const std::string& path, const ParamSetRecord& record);
};

}  // namespace rq
