/*
 * Translates a parameter set between its record bytes and INI text, driven by one table, kKeys,
 * that gives each key its section, record byte and default. Read and Write walk this table in the
 * same order and choose the conversion by the key's kind, so a key is changed in one place for
 * both directions. Load and Save wrap them with the file access and turn a failed access into a
 * ParamFileResult with a message. Read checks the version before it touches the record, and Save
 * reads the existing file before it writes.
 */
#include "params/ParamFile.h"

namespace rq {

namespace {
using K = ParamFileKeyKind;
// One past the last record byte. It marks the IniVersion key, whose case in Read and Write never
// uses it as an index.
constexpr std::size_t kNoByte = ParamSetRecord::Size;

// For a key whose byte is the same in both file versions; the four moved channel keys are spelled
// out in the table instead.
constexpr ParamFileKey byteKey(std::string_view section, std::string_view key, std::size_t byte, std::int32_t def)
{
    return {section, key, K::Byte, byte, byte, def};
}

// Nick, Roll, Gas and Gier moved in version 1; older files hold Gas, Gier, Nick, Roll in bytes 0..3.
constexpr std::array<ParamFileKey, ParamFile::KeyCount> kKeys = {{
    {"Setup", "Name", K::Name, ParamSetRecord::Name, ParamSetRecord::Name, 0},
    {"Setup", "IniVersion", K::Version, kNoByte, kNoByte, 0},
    {"Channels", "Nick", K::Byte, 0, 2, 1},
    {"Channels", "Roll", K::Byte, 1, 3, 2},
    {"Channels", "Gas", K::Byte, 2, 0, 3},
    {"Channels", "Gier", K::Byte, 3, 1, 4},
    byteKey("Channels", "Poti_1", 4, 5),
    byteKey("Channels", "Poti_2", 5, 6),
    byteKey("Channels", "Poti_3", 6, 7),
    byteKey("Channels", "Poti_4", 7, 8),
    byteKey("Setup", "GlobalConfig", 8, 0),
    byteKey("Stick", "Nick_Roll-P", 15, 15),
    byteKey("Stick", "Nick_Roll-D", 16, 30),
    byteKey("Stick", "Gier-P", 17, 12),
    byteKey("Stick", "ExternalControl", 64, 0),
    byteKey("Altitude", "Setpoint", 11, 251),
    byteKey("Altitude", "MinGas", 9, 30),
    byteKey("Altitude", "P", 12, 10),
    byteKey("Altitude", "Barometric-D", 10, 90),
    byteKey("Altitude", "Z-ACC-Effect", 14, 15),
    byteKey("Altitude", "Gain", 13, 2),
    byteKey("Gyro", "P", 22, 120),
    byteKey("Gyro", "I", 23, 150),
    byteKey("Gyro", "DynamicStability", 47, 100),
    byteKey("Gyro", "ACC_Gyro-Factor", 20, 26),
    byteKey("Gyro", "ACC_Gyro-Compensation", 45, 8),
    byteKey("Gyro", "DriftCompensation", 46, 4),
    byteKey("Gyro", "Main-I", 28, 5),
    byteKey("Others", "MinGas", 18, 15),
    byteKey("Others", "MaxGas", 19, 250),
    byteKey("Others", "Compass-Effect", 21, 128),
    byteKey("Others", "UnderVoltage", 24, 90),
    byteKey("Others", "NotGas", 25, 35),
    byteKey("Others", "NotGasTime", 26, 20),
    byteKey("User", "Parameter_1", 29, 0),
    byteKey("User", "Parameter_2", 30, 0),
    byteKey("User", "Parameter_3", 31, 0),
    byteKey("User", "Parameter_4", 32, 0),
    byteKey("User", "Parameter_5", 48, 0),
    byteKey("User", "Parameter_6", 49, 0),
    byteKey("User", "Parameter_7", 50, 0),
    byteKey("User", "Parameter_8", 51, 0),
    byteKey("Camera", "ServoNickControl", 33, 252),
    byteKey("Camera", "ServoNickCompensation", 34, 100),
    {"Camera", "ServoNickInvert", K::Flag, ParamSetRecord::ServoNickInvert, ParamSetRecord::ServoNickInvert, 0},
    byteKey("Camera", "ServoNickMin", 35, 0),
    byteKey("Camera", "ServoNickMax", 36, 250),
    byteKey("Camera", "ServoNickRefreshRate", 37, 50),
    byteKey("Loop", "Config", 65, 0),
    byteKey("Loop", "GasLimit", 38, 70),
    byteKey("Loop", "StickThreshold", 39, 90),
    byteKey("Loop", "LoopHysteresis", 40, 60),
    byteKey("Loop", "TurnOverNick", 43, 100),
    byteKey("Loop", "TurnOverRoll", 44, 100),
    byteKey("Coupling", "YawPosFeedback", 41, 100),
    byteKey("Coupling", "YawNegFeedback", 42, 100),
    byteKey("Output", "J16_Bitmask", 52, 170),
    byteKey("Output", "J16_Timing", 53, 10),
    byteKey("Output", "J17_Bitmask", 54, 170),
    byteKey("Output", "J17_Timing", 55, 10),
    byteKey("Pathmind", "GPS_ModeControl", 56, 0),
    byteKey("Pathmind", "GPS_Gain", 57, 100),
    byteKey("Pathmind", "GPS_P", 58, 100),
    byteKey("Pathmind", "GPS_I", 59, 100),
    byteKey("Pathmind", "GPS_D", 60, 100),
    byteKey("Pathmind", "GPS_Acc", 61, 0),
    byteKey("Pathmind", "GPS_MinSat", 62, 6),
    byteKey("Pathmind", "GPS_StickThreshold", 63, 8),
}};

// Callers pass a status other than Ok, so the result tests false and its message is meant to be
// shown.
ParamFileResult failure(ParamFileResult::Status status, std::string text)
{
    return {status, ParamMessage{"Error", std::move(text), MsgIcon::Error}};
}
}  // namespace

const std::array<ParamFileKey, ParamFile::KeyCount>& ParamFile::Keys()
{
    return kKeys;
}

ParamFileResult ParamFile::Read(const IniFile& ini, ParamSetRecord& record)
{
    // The version is checked before anything is taken, so a refused file changes nothing.
    const std::int32_t version = ini.readInteger("Setup", "IniVersion", 0);
    // A missing or unreadable version counts as 0 and is accepted as an old file; 2 is refused
    // here.
    if (version > Version)
        return failure(ParamFileResult::Status::Incompatible, "Parameterfile incompatible !");
    // The choice matters just for the four keys whose two byte positions differ: "Nick" goes to
    // byte 0 in a version 1 file and to byte 2 in a version 0 file.
    const bool newOrder = version != 0;

    for (const ParamFileKey& k : kKeys) {
        switch (k.kind) {
        case K::Name:
            // setName cuts a longer text to 11 characters; the default name has exactly 11 and
            // fills the field.
            record.setName(ini.readString(k.section, k.key, DefaultName));
            break;
        case K::Version:
            break;
        case K::Byte: {
            const std::int32_t v = ini.readInteger(k.section, k.key, k.def);
            // Keeps the low eight bits of an out-of-range number and raises no error: 300 is
            // stored as 44, -1 as 255.
            record[newOrder ? k.byte : k.oldByte] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) & 0xFFu);
            break;
        }
        case K::Flag:
            record[k.byte] = ini.readBool(k.section, k.key, k.def != 0) ? 1 : 0;
            break;
        }
    }
    // The default result has status Ok and an empty message.
    return {};
}

// Uses the new byte positions together with version 1, whatever version the text held before.
// Saving over an old file therefore converts its channel order and its version in one go; writing
// one without the other would make the next Read mix up the channels.
void ParamFile::Write(IniFile& ini, const ParamSetRecord& record)
{
    for (const ParamFileKey& k : kKeys) {
        switch (k.kind) {
        case K::Name:
            ini.writeString(k.section, k.key, record.name());
            break;
        case K::Version:
            ini.writeInteger(k.section, k.key, Version);
            break;
        case K::Byte:
            ini.writeInteger(k.section, k.key, record[k.byte]);
            break;
        case K::Flag:
            // Any nonzero byte is written as true, so a flag byte of 5 comes back from the file as
            // 1.
            ini.writeBool(k.section, k.key, record[k.byte] != 0);
            break;
        }
    }
}

// When the file cannot be read this returns before Read, so the record keeps its bytes.
ParamFileResult ParamFile::Load(const std::string& path, ParamSetRecord& record)
{
    IniFile ini;
    if (IniStatus s = ini.loadFile(path); !s)
        return failure(ParamFileResult::Status::ReadFailed, s.message);
    return Read(ini, record);
}

// Loads, changes and saves the same IniFile object, which is how foreign lines survive. The record
// is not changed, whatever the outcome.
ParamFileResult ParamFile::Save(const std::string& path, const ParamSetRecord& record)
{
    IniFile ini;
    // The other lines of a file that is already there are kept; one that cannot be read is not replaced.
    if (!ini.loadFile(path))
        return failure(ParamFileResult::Status::WriteFailed, IniFile::WriteErrorText(path));
    Write(ini, record);
    if (IniStatus s = ini.saveFile(path); !s)
        return failure(ParamFileResult::Status::WriteFailed, s.message);
    return {};
}

}  // namespace rq
