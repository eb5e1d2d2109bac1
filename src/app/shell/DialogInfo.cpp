// Dialogs that only inform: about, change log, future plans, graphics information.
#include "app/shell/DialogInfo.hpp"

#include "app/kit/DialogButtons.hpp"
#include "editor/Constants.hpp"
#include "platform/VulkanProbe.hpp"

#include "env/Global.hpp"
#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "platform/Platform.hpp"

#include <SFML/Config.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/VertexBuffer.hpp>
#include <SFML/OpenGL.hpp>
#include <SFML/System/Sleep.hpp>
#include <imgui.h>
#include <lua.hpp>

#include <sstream>

namespace rux {

namespace {

// Headings and bullet items: lines starting with "-" are items, other non-empty lines headings.
void OutlineText(std::string_view text) {
    // Splits on '\n' by hand, so a last line without a newline still ends at the text's end;
    // "Head\n\n-Item" gives the heading "Head", skips the empty line, then a bullet "Item".
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line(text.substr(start, end - start));
        // Moves past the newline; on the last line end is text.size(), so start becomes size + 1
        // and the loop ends.
        start = end + 1;
        if (line.empty())
            continue;
        // The leading dash is not shown: the item text starts one character in, at c_str() + 1.
        if (line[0] == '-') {
            ImGui::Bullet();
            ImGui::TextWrapped("%s", line.c_str() + 1);
        } else {
            // A heading gets a gap above it and a rule below it.
            ImGui::Spacing();
            ImGui::TextUnformatted(line.c_str());
            ImGui::Separator();
        }
    }
}

} // namespace

// Shows the logo in the top-right corner and, over it from the top left, the localized about lines
// and the versions of the libraries in use.
class AboutDialog : public Dialog {
public:
    explicit AboutDialog(const InfoSources& sources) : Dialog(About), sources(sources) {}
    void draw() override;

private:
    // Its members are references, so each frame reads the current scale, logo and startup time.
    InfoSources sources;
};

// One class serves both the change log and the future plans: `kind` sets the popup state and
// `text` the text drawn.
class OutlineDialog : public Dialog {
public:
    OutlineDialog(PopUpState kind, std::string_view text, const InfoSources& sources)
        : Dialog(kind), text(text), sources(sources) {}
    void draw() override;

private:
    // A view, not a copy: the text passed in must outlive the dialog.
    std::string_view text;
    InfoSources sources;
};

class GraphicsInfoDialog : public Dialog {
public:
    explicit GraphicsInfoDialog(const InfoSources& sources) : Dialog(GraphicsInfo), sources(sources) {}
    void draw() override;

private:
    InfoSources sources;
    std::vector<std::string> lines;
    std::size_t shown = 0;  // lines appear one a frame
};

// Any other kind opens nothing.
void OpenInfoDialog(DialogQueue& dialogs, PopUpState kind, const InfoSources& sources) {
    if (kind == About)
        dialogs.open<AboutDialog>(sources);
    else if (kind == Changelog)
        dialogs.open<OutlineDialog>(kind, c_changelog, sources);
    else if (kind == FuturePlans)
        dialogs.open<OutlineDialog>(kind, c_futurePlan, sources);
    else if (kind == GraphicsInfo)
        dialogs.open<GraphicsInfoDialog>(sources);
}

void AboutDialog::draw() {
    const float scale = sources.menuScale;
    const sf::Texture& logoTexture = sources.logo;
    const sf::Vector2f logo(logoTexture.getSize());
    const ImVec2 start = ImGui::GetCursorPos();
    // The logo is drawn at a third of its size times the scale, 20 px in from the right and top; a
    // 300-px-wide logo at scale 1 in a 500-wide window starts at x = 500 - 100 - 20 = 380.
    ImGui::SetCursorPos({ImGui::GetWindowWidth() - logo.x / 3 * scale - 20 * scale, 20 * scale});
    platform::Image(logoTexture, {logo.x / 3 * scale, logo.y / 3 * scale});
    // The cursor goes back so the text starts where it would have without the logo.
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
    // The startup time in whole milliseconds, cast to int for the format.
    ImGui::Text(ll.lookup("ruxAbout12").c_str(), static_cast<int>(sources.startupTime.asMilliseconds()));
    ImGui::Unindent();
    if (OkRow(scale, input()))
        close();
}

void OutlineDialog::draw() {
    const float scale = sources.menuScale;
    // The negative height leaves 30 scaled pixels under the scrolling text for the OK row.
    ImGui::BeginChild("##Outline", {0, -30 * scale}, true);
    OutlineText(text);
    ImGui::EndChild();
    if (OkRow(scale, input()))
        close();
}

std::vector<std::string> GraphicsInfoLines(const GraphicsStrings& gl) {
    std::vector<std::string> lines;
    // A null extension string gives no extension lines, only the six summary lines.
    if (gl.extensions) {
        const std::string_view all(gl.extensions);
        // Each name ends at a blank; two blanks in a row give blank == start, so no empty line is
        // added: "A  B " yields "A" and "B".
        for (std::size_t start = 0, blank; (blank = all.find(' ', start)) != std::string_view::npos; start = blank + 1)
            if (blank > start)
                lines.emplace_back(all.substr(start, blank - start));
    }
    const LL& ll = LL::get();
    // Null strings become empty, so a missing answer shows as "Version: " with nothing after it.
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

void GraphicsInfoDialog::draw() {
    // Lines are queried only while the list is empty; if the context never becomes active it stays
    // empty and the query is tried again next frame, while a successful query always adds at least
    // six lines, so it runs once.
    if (lines.empty()) {
        bool active = false;
        // At most ten attempts 30 ms apart, so the frame can block for about 300 ms.
        for (int attempt = 0; attempt < 10 && !(active = sources.window.setActive(true)); ++attempt)
            sf::sleep(sf::milliseconds(30));
        if (active) {
            // glGetString returns unsigned bytes; they are read as char strings for the
            // GraphicsStrings fields.
            const auto str = [](GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); };
            lines = GraphicsInfoLines({str(GL_EXTENSIONS), str(GL_VERSION), str(GL_VENDOR), str(GL_RENDERER),
                                              sf::Shader::isAvailable(), sf::VertexBuffer::isAvailable(),
                                              platform::VulkanLoaderPresent()});
        }
    }
    const float scale = sources.menuScale;
    ImGui::BeginChild("##GraphicsInfo", {0, -30 * scale}, true);
    // One more line is shown each frame before drawing, so 40 lines take 40 frames to fill the
    // list.
    if (shown < lines.size())
        ++shown;
    for (std::size_t i = 0; i < shown; ++i)
        ImGui::TextUnformatted(lines[i].c_str());
    // While lines are still appearing, the list scrolls to its bottom so the newest one stays in
    // view.
    if (shown < lines.size())
        ImGui::SetScrollHereY(1.f);
    ImGui::EndChild();
    if (OkRow(scale, input()))
        close();
}

} // namespace rux
