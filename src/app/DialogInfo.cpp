// Dialogs that only inform: about, change log, future plans, graphics information.
#include "app/App.hpp"
#include "app/DialogInfo.hpp"
#include "editor/Constants.hpp"
#include "platform/VulkanProbe.hpp"

#include "env/Global.hpp"
#include "env/InputEvent.hpp"
#include "env/LL.hpp"
#include "platform/Platform.hpp"

#include <SFML/Config.hpp>
#include <SFML/OpenGL.hpp>
#include <SFML/System/Sleep.hpp>
#include <imgui.h>
#include <lua.hpp>

#include <sstream>

namespace rux {

namespace {

// Enter counts only while no text field takes input, so typing in a field does not confirm a
// dialog.
bool EnterPressed() {
    return InputEvent::Get().keyPressed[sf::Keyboard::Enter] && !Global::Get().textInputActive;
}

// Headings and bullet items: lines starting with "-" are items, other non-empty lines headings.
void OutlineText(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        // The last line may have no newline; it then ends at the end of the text.
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line(text.substr(start, end - start));
        // After the last line, start becomes size + 1, which ends the loop.
        start = end + 1;
        if (line.empty())
            continue;
        // The dash itself is dropped: "- Faster saving" is shown after a bullet as " Faster
        // saving".
        if (line[0] == '-') {
            ImGui::Bullet();
            ImGui::TextWrapped("%s", line.c_str() + 1);
        } else {
            // A heading gets space above it and a separator line below it.
            ImGui::Spacing();
            ImGui::TextUnformatted(line.c_str());
            ImGui::Separator();
        }
    }
}

} // namespace

void App::ClosePopUp() {
    dialogs.closeCurrent();
}

bool App::OkButton(float scale) {
    // The button sits 30 * scale above the window's bottom edge, inside the space the dialogs'
    // children leave free with their -30 * scale heights.
    ImGui::SetCursorPosY(ImGui::GetWindowHeight() - 30 * scale);
    // Enter closes the dialog just as the button does; true tells the caller that it closed.
    if (ImGui::Button(LL::get().lookup("OK").c_str(), {-1, 0}) || EnterPressed()) {
        ClosePopUp();
        return true;
    }
    return false;
}

void App::AboutDialog() {
    const float scale = settings.menuScale;
    const sf::Vector2f logo(logoTexture.getSize());
    const ImVec2 start = ImGui::GetCursorPos();
    // The logo is drawn at a third of its size in the top-right corner, 20 * scale from the right
    // and top edges.
    ImGui::SetCursorPos({ImGui::GetWindowWidth() - logo.x / 3 * scale - 20 * scale, 20 * scale});
    platform::Image(logoTexture, {logo.x / 3 * scale, logo.y / 3 * scale});
    // The cursor goes back to where it was, so the text starts at the top left beside the logo.
    ImGui::SetCursorPos(start);
    const LL& ll = LL::get();
    ImGui::TextUnformatted(ll.lookup("ruxAbout1").c_str());
    ImGui::TextUnformatted(ll.lookup("ruxAbout2").c_str());
    ImGui::TextUnformatted(ll.lookup("ruxAbout3").c_str());
    ImGui::BulletText("%s", ll.lookup("ruxAbout4").c_str());
    ImGui::BulletText("%s", ll.lookup("ruxAbout5").c_str());
    ImGui::TextColored(ImGui::GetStyle().Colors[ImGuiCol_ButtonHovered], "%s", ll.lookup("ruxAbout6").c_str());
    ImGui::TextUnformatted(ll.lookup("ruxAbout7").c_str());
    ImGui::Indent();
    // The formats are our own language table's; every value is passed as an argument.
    ImGui::Text(ll.lookup("ruxAbout8").c_str(), c_AppVersion.c_str(), 4154, std::string(c_SFML_ARCH).c_str());
    ImGui::Text(ll.lookup("ruxAbout9").c_str(), SFML_VERSION_MAJOR, SFML_VERSION_MINOR, SFML_VERSION_PATCH);
    ImGui::Text(ll.lookup("ruxAbout10").c_str(), IMGUI_VERSION);
    ImGui::Text(ll.lookup("ruxAbout11").c_str(), LUA_VERSION_MAJOR, LUA_VERSION_MINOR, LUA_VERSION_RELEASE);
    // The time is shown in whole milliseconds.
    ImGui::Text(ll.lookup("ruxAbout12").c_str(), static_cast<int>(startupTime.asMilliseconds()));
    ImGui::Unindent();
    OkButton(scale);
}

void App::OutlineDialog(std::string_view text) {
    const float scale = settings.menuScale;
    // The outline scrolls within the window's height less the 30 * scale kept for the OK button.
    ImGui::BeginChild("##Outline", {0, -30 * scale}, true);
    OutlineText(text);
    ImGui::EndChild();
    OkButton(scale);
}

std::vector<std::string> GraphicsInfoLines(const GraphicsStrings& gl) {
    std::vector<std::string> lines;
    if (gl.extensions) {
        const std::string_view all(gl.extensions);
        // A name runs from start up to the next blank. Two blanks in a row give an empty name,
        // which is skipped: "A  B C" yields "A" and "B".
        for (std::size_t start = 0, blank; (blank = all.find(' ', start)) != std::string_view::npos; start = blank + 1)
            if (blank > start)
                lines.emplace_back(all.substr(start, blank - start));
    }
    const LL& ll = LL::get();
    // Null strings, such as those from a driver that gives no answer, become empty text.
    const auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
    const auto yes = [&](bool b) { return ll.lookup(b ? "yes" : "no"); };
    lines.push_back(ll.lookup("Version") + ": " + text(gl.version));
    lines.push_back(ll.lookup("Vendor") + ": " + text(gl.vendor));
    lines.push_back(ll.lookup("Renderer") + ": " + text(gl.renderer));
    lines.push_back(ll.lookup("Shaders available") + ": " + yes(gl.shaders));
    lines.push_back(ll.lookup("Vertex buffer available") + ": " + yes(gl.vertexBuffers));
    lines.push_back(ll.lookup("Vulkan available") + ": " + yes(gl.vulkan));
    return lines;
}

void App::GraphicsInfoDialog() {
    if (graphicsInfo.empty()) {
        bool active = false;
        // The information is gathered once and then kept. Making the window's context current is
        // tried up to 10 times, 30 ms apart. If every attempt fails, the list stays empty and the
        // next call tries again.
        for (int attempt = 0; attempt < 10 && !(active = window.setActive(true)); ++attempt)
            sf::sleep(sf::milliseconds(30));
        if (active) {
            // glGetString returns unsigned characters; they are read as a C string.
            const auto str = [](GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); };
            graphicsInfo = GraphicsInfoLines({str(GL_EXTENSIONS), str(GL_VERSION), str(GL_VENDOR), str(GL_RENDERER),
                                              sf::Shader::isAvailable(), sf::VertexBuffer::isAvailable(),
                                              platform::VulkanLoaderPresent()});
        }
    }
    const float scale = settings.menuScale;
    ImGui::BeginChild("##GraphicsInfo", {0, -30 * scale}, true);
    // One more line is revealed on each call, so the list unrolls line by line.
    if (graphicsInfoShown < graphicsInfo.size())
        ++graphicsInfoShown;
    for (std::size_t i = 0; i < graphicsInfoShown; ++i)
        ImGui::TextUnformatted(graphicsInfo[i].c_str());
    // While the list is still unrolling, it stays scrolled to its newest line.
    if (graphicsInfoShown < graphicsInfo.size())
        ImGui::SetScrollHereY(1.f);
    ImGui::EndChild();
    // Only the count is reset on OK. The next opening unrolls the kept lines again without asking
    // the driver.
    if (OkButton(scale))
        graphicsInfoShown = 0;
}

} // namespace rux
