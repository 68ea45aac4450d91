// Message boxes, questions, file and input dialogs. Captions and texts are Windows-1252;
// file names are native paths in UTF-8.
#pragma once
#include <optional>
#include <string>

namespace rq {

enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct FileDialogRequest {
    std::string title;       // Windows-1252
    std::string filter;      // "Text (*.hex);;All (*)" in Qt's filter syntax, Windows-1252
    std::string initialDir;  // UTF-8 path
    std::string defaultSuffix;
    bool confirmOverwrite = true;  // save: ask before an existing file is replaced
    bool mustExist = true;         // open: only a file that exists can be chosen
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MsgAnswer messageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                 MsgButtons buttons = MsgButtons::Ok) = 0;
    // Full path of the chosen file, or nothing when cancelled.
    virtual std::optional<std::string> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> saveFile(const FileDialogRequest& request) = 0;
    // Text entered, or nothing when cancelled.
    virtual std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                                const std::string& value) = 0;
};

}  // namespace rq
