#pragma once
// The exit prompt (save, don't save, cancel, for the level and the code texts) and the error
// message dialog.
#include "app/scripting/CodeEditorHost.hpp"
#include "app/kit/Dialog.hpp"
#include "app/session/ProjectSession.hpp"

#include <functional>
#include <string>

namespace rux {

class ExitPromptDialog : public Dialog {
public:
    // `quit` ends the editor (or its start over); `cancelled` runs when the user stays.
    ExitPromptDialog(ProjectSession& session, CodeEditorHost& code, DialogQueue& dialogs, const float& scale,
                     std::function<void()> quit, std::function<void()> cancelled);
    sf::Vector2f size(float scale, sf::Vector2f display) const override;
    void draw() override;

private:
    ProjectSession& session;
    CodeEditorHost& code;
    DialogQueue& dialogs;
    const float& scale;
    std::function<void()> quit;
    std::function<void()> cancelled;
    bool checked = false;       // the level was compared with its file on the first frame
    bool levelChanged = false;
};

// The collected failure messages, with a way to copy them; OK clears them.
class ErrorMessageDialog : public Dialog {
public:
    ErrorMessageDialog(std::string& errorText, const float& scale)
        : Dialog(ErrorMessage), errorText(errorText), scale(scale) {}
    void draw() override;

private:
    std::string& errorText;
    const float& scale;
};

} // namespace rux
