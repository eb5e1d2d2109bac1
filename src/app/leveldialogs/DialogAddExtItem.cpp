// The add-external-item dialog: writes a white pixel, a colour gradient or one of the
// editor's fonts to a file, which the user then loads like any other.
#include "app/leveldialogs/DialogAddExtItem.hpp"

#include "app/leveldialogs/LevelDialogs.hpp"
#include "editor/Scene.hpp"
#include "env/AppSettings.hpp"
#include "app/kit/DialogButtons.hpp"
#include "app/kit/PathInput.hpp"
#include "env/LL.hpp"
#include "level/AtomicFile.hpp"

#include <imgui.h>

namespace fs = std::filesystem;

namespace rux {

sf::Image MakeWhitePixelImage() {
    sf::Image image;
    image.create(1, 1, sf::Color::White);
    return image;
}

sf::Image MakeGradientImage() {
    sf::Image image;
    image.create(256, 256);
    for (unsigned x = 0; x < 256; ++x)
        for (unsigned y = 0; y < 256; ++y)
            image.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(y), 0, 255));
    return image;
}

fs::path WriteExtItem(int type, const std::string& location, const std::string& uiFont, const std::string& codeFont,
                      std::string& error) {
    // Checked first so nothing is written under an empty name.
    if (location.empty()) {
        error = "No location given";
        return {};
    }
    // Types 0 and 1 are images made in memory and saved at the location exactly as given.
    if (type == 0 || type == 1) {
        const sf::Image image = type == 0 ? MakeWhitePixelImage() : MakeGradientImage();
        // SFML picks the format from the extension and refuses unknown ones.
        if (!image.saveToFile(location)) {
            error = "Cannot write the image " + location + " (use a .png, .bmp, .tga or .jpg name)";
            return {};
        }
        return location;
    }
    if (type == 2 || type == 3) {
        // Fonts get ".ttf" appended, so "fonts/ui" becomes "fonts/ui.ttf"; the chosen font string
        // is the file's content.
        const fs::path file = location + ".ttf";
        if (!WriteFileAtomically(file, type == 2 ? uiFont : codeFont, &error))
            return {};
        return file;
    }
    // Any other type writes nothing.
    error = "Unknown item";
    return {};
}

// Writes one of the built-in items to a file.
class AddExtItemDialog : public Dialog {
public:
    explicit AddExtItemDialog(LevelDialogContext& level) : Dialog(AddExtItem), level(level) {}
    void draw() override;

private:
    LevelDialogContext& level;
};

// The dialog keeps a reference to the context, which must outlive it.
void OpenAddExtItemDialog(LevelDialogContext& level) { level.dialogs.open<AddExtItemDialog>(level); }

void AddExtItemDialog::draw() {
    std::uint8_t& addExtItemType = level.addExtItemType;
    std::string& exportLocation = level.exportLocation;
    const float scale = level.settings.menuScale;
    const LL& ll = LL::get();
    ImGui::BeginChild("##AddExtItem", {0, -30 * scale});
    // The combo offers types 0 to 3, the numbers WriteExtItem accepts.
    if (ImGui::BeginCombo(ll.lookup("Item").c_str(), LL::ind("ExtAssetType[]", addExtItemType).c_str())) {
        for (std::uint8_t t = 0; t < 4; ++t)
            if (ImGui::Selectable(LL::ind("ExtAssetType[]", t).c_str(), t == addExtItemType))
                addExtItemType = t;
        ImGui::EndCombo();
    }
    InputPath(ll.lookup("Item location").c_str(), exportLocation);
    ImGui::EndChild();
    const DialogChoice choice = ConfirmCancelRow("OK", true, input());
    if (choice == DialogChoice::Confirm) {
        std::string error;
        // A failed write is reported through the scene's error text.
        if (WriteExtItem(addExtItemType, exportLocation, level.uiFont, level.codeFont, error).empty())
            level.scene.state.errorText += error + "\n";
    }
    // Confirm and Cancel both close the dialog, whether the write succeeded or not.
    if (choice != DialogChoice::None)
        close();
}

} // namespace rux
