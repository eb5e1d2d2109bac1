/*
 * Builds the shared dialog context, fills the "Add item" menus, and sends a chosen file either to
 * the load-asset dialog or to the cannot-open notice. Every dialog opened from here receives the
 * same context. Proposed names, the drop position and the import and export paths therefore carry
 * over between dialogs and openings.
 */
#include "app/leveldialogs/LevelDialogs.hpp"

#include "app/kit/DialogButtons.hpp"
#include "app/leveldialogs/DialogLoadAsset.hpp"
#include "editor/Constants.hpp"
#include "editor/Scene.hpp"
#include "env/AppSettings.hpp"
#include "env/LL.hpp"

#include <imgui.h>

namespace fs = std::filesystem;

namespace rux {

namespace {
// A file the editor does not open.
class CannotOpenDialog : public Dialog {
public:
    // The scale is held by reference, so the OK row follows later menu-scale changes while the
    // notice is open.
    explicit CannotOpenDialog(const float& scale) : Dialog(CannotOpen), scale(scale) {}
    void draw() override {
        ImGui::TextWrapped(LL::get().lookup("ruxCannotOpen").c_str(), c_AppName.c_str());
        if (OkRow(scale, input()))
            close();
    }

private:
    const float& scale;
};
} // namespace

LevelDialogs::LevelDialogs(Scene& scene, const AppSettings& settings, DialogQueue& dialogs, Properties& properties,
                           const std::string& uiFont, const std::string& codeFont, LevelDialogHooks hooks)
    : context{.scene = scene,
              .settings = settings,
              .dialogs = dialogs,
              .properties = properties,
              .hooks = std::move(hooks),
              .uiFont = uiFont,
              .codeFont = codeFont} {}

void LevelDialogs::ProjectOpened(const fs::path& folder) {
    // Export and import both start at the opened project's folder.
    context.exportLocation = context.importLocation = folder.string();
}

void LevelDialogs::Menus() {
    if (ImGui::BeginMenu(LL::get().lookup("Add item").c_str())) {
        for (int i = 0; i < c_addItemTypes; ++i)
            if (ImGui::MenuItem(LL::ind("AssetType[]", i).c_str()))
                AddItem(i);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(LL::get().lookup("Add ext. item").c_str())) {
        for (std::uint8_t i = 0; i < 4; ++i)
            if (ImGui::MenuItem(LL::ind("ExtAssetType[]", i).c_str())) {
                // The chosen type is stored before the dialog opens, because the dialog reads it
                // from the context.
                context.addExtItemType = i;
                OpenAddExtItemDialog(context);
            }
        ImGui::EndMenu();
    }
}

void LevelDialogs::LoadFile(const ChosenFile& file, sf::Vector2f world) {
    // The drop point is stored first so the dialog can place the new object there.
    context.dropPosition = world;
    ObjectType kind = ObjectType::None;
    switch (file.type) {
    // An image's name proposal follows the load type chosen last.
    case FileType::Image: kind = LoadTypeKind(context.loadAssetType); break;
    case FileType::ParticleSystem: kind = ObjectType::ParticleSystem; break;
    case FileType::TileMap: kind = ObjectType::TileMap; break;
    case FileType::Shader:
    // Shaders and fonts create no object, so their proposal uses ObjectType::None.
    case FileType::Font: break;
    default:
        // Unsupported files open the notice and leave the proposed name unchanged.
        context.dialogs.open<CannotOpenDialog>(context.settings.menuScale);
        return;
    }
    context.newObjectName = context.scene.getFreeNextObjectName(kind);
    OpenLoadAssetDialog(context, file);
}

} // namespace rux
