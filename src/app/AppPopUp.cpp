// The dialogs the application queues, and the level-select dialog.
#include "app/App.hpp"
#include "editor/Constants.hpp"

#include "env/InputEvent.hpp"
#include "env/LL.hpp"
#include "env/Themes.hpp"
#include "platform/Platform.hpp"

#include <imgui.h>

namespace rux {

// Maps a dialog kind to the member function that draws its body, plus an optional size function,
// and opens it in dialogs. Changelog and FuturePlans open with their own bodies and are not
// flagged fresh. OpenInCodeEditor opens a file instead of a dialog, and kinds not listed do
// nothing.
void App::Queue(PopUpState kind) {
    using Body = void (App::*)();
    // Stays null only for the kinds that return before the shared open call.
    Body body = nullptr;
    FunctionDialog::SizeOf sizeOf;
    switch (kind) {
    case LevelSelect:
        body = &App::LevelSelectDialog;
        sizeOf = [this](float scale, sf::Vector2f) {
            // Sizes follow the screen numbers LevelSelectDialog uses: 0 is the tiles, 1 is create
            // and 2 is open. Any out-of-range screen gets the tiles' size, and every size is
            // scaled. For example, screen 2 at scale 1.5 gives 780 × 546.
            static const sf::Vector2f screens[] = {{350, 425}, {455, 364}, {520, 364}};
            return screens[levelSelectScreen >= 0 && levelSelectScreen < 3 ? levelSelectScreen : 0] * scale;
        };
        break;
    case Settings: body = &App::SettingsDialog; break;
    case About: body = &App::AboutDialog; break;
    case Changelog:
        dialogs.open<FunctionDialog>(kind, [this] { OutlineDialog(c_changelog); });
        return;
    case FuturePlans:
        dialogs.open<FunctionDialog>(kind, [this] { OutlineDialog(c_futurePlan); });
        return;
    case GraphicsInfo: body = &App::GraphicsInfoDialog; break;
    case ExitPrompt:
        body = &App::ExitPromptDialog;
        // Room for the list of unsaved code texts, when there is one.
        sizeOf = [this](float scale, sf::Vector2f) {
            // code.AnyChanged is checked each time the size is asked for, so the dialog is sized
            // for the state at that moment.
            return code.AnyChanged() ? sf::Vector2f(420, 190) * scale : DialogBaseSize(ExitPrompt) * scale;
        };
        break;
    case RecoverChanges:
        body = &App::RecoverChangesDialog;
        sizeOf = [this](float scale, sf::Vector2f) {
            return (DialogBaseSize(RecoverChanges) + sf::Vector2f(0, recoveryFound.code.empty() ? 0.f : 25.f)) * scale;
        };
        break;
    case ErrorMessage: body = &App::ErrorMessageDialog; break;
    case OpenFailed: body = &App::OpenFailedDialog; break;
    case UpgradeProject: body = &App::UpgradeProjectDialog; break;
    case MissingAssets: body = &App::MissingAssetsDialog; break;
    case AddItem: body = &App::AddItemDialog; break;
    case LoadAsset: body = &App::LoadAssetDialog; break;
    case CannotOpen: body = &App::CannotOpenDialog; break;
    case ExportAsset: body = &App::ExportAssetDialog; break;
    case ImportTileMapStart:
        // A tile file dropped on the properties panel: the import dialog starts from it.
        importLocation = (FilesCurrentFolder() / tileMapDropPath).string();
        // The kind is rewritten so that the fresh flag and the open dialog both use ImportTileMap;
        // ImportTileMapStart never becomes the kind of an open dialog.
        kind = ImportTileMap;
        [[fallthrough]];
    case ImportTileMap: body = &App::ImportTileMapDialog; break;
    case ImportMap: body = &App::ImportMapDialog; break;
    case ExportMap: body = &App::ExportMapDialog; break;
    case AddExtItem: body = &App::AddExtItemDialog; break;
    case CopyFiles: body = &App::CopyFilesDialog; break;
    case NewFolder: body = &App::NewFolderDialog; break;
    case Find: body = &App::FindDialog; break;
    case ExportProgress: body = &App::ExportProgressDialog; break;
    case PopUpState::SavePackage: body = &App::SavePackageDialog; break;
    case ImportPackage: body = &App::ImportPackageDialog; break;
    case DeleteFile: body = &App::DeleteFileDialog; break;
    case UpdateAvailable: body = &App::UpdateAvailableDialog; break;
    case NoUpdate: body = &App::NoUpdateDialog; break;
    case OpenInCodeEditor:
        // Not a dialog: the chosen file opens in a code editor.
        code.OpenFile(chosenFile.filePath());
        return;
    default:
        return;  // not offered in this build
    }
    // Every dialog opened through this path is flagged fresh, including one queued again while it
    // is already open.
    popUpFreshOpen[kind] = true;
    // The body captures this and a member pointer, so the dialog must not outlive the App.
    dialogs.open<FunctionDialog>(kind, [this, body] { (this->*body)(); }, std::move(sizeOf));
}

void App::LevelSelectDialog() {
    ImGui::SetWindowFocus();
    // On the first frame the projects are listed and one may be opened. Opening goes through
    // AfterProjectOpened, which removes LevelSelect, so the popup closes at once without drawing.
    if (!levelSelectListed) {
        LevelSelectFirstFrame();
        if (!dialogs.has(LevelSelect)) {
            ImGui::CloseCurrentPopup();
            return;
        }
    }
    const int screen = levelSelectScreen;
    if (screen == 1)
        LevelCreateScreen();
    else if (screen == 2)
        LevelOpenScreen();
    else
        LevelSelectTiles();
    // The screen changed during this frame, for example after a click on a tile.
    if (levelSelectScreen != screen)
        dialogs.current()->recentre();  // the new screen has its own size: centre it again
}

void App::LevelSelectTiles() {
    // Screen 0: three tiles in two columns, each showing a quarter of the setup picture.
    const ImGuiStyle& style = ImGui::GetStyle();
    // Two tiles share the row width less one item spacing. Each tile is square plus one text line
    // and the window padding, which leaves room for its caption.
    const float tileW = (ImGui::GetContentRegionAvail().x - style.ItemSpacing.x) / 2.f;
    const ImVec2 tile(tileW, tileW + ImGui::GetTextLineHeightWithSpacing() + style.WindowPadding.y);
    const sf::Vector2f tex(setupTexture.getSize());
    // Tiles 0 and 1 share the first row. Tile 2 starts a new row because SameLine is called only
    // before tile 1.
    for (int o = 0; o < 3; ++o) {
        if (o == 1)
            ImGui::SameLine();
        const std::string id = "MenuItem" + std::to_string(o);
        ImGui::BeginChild(id.c_str(), tile, true, ImGuiWindowFlags_NoScrollbar);
        const bool hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
        const sf::Color tint = platform::ToColor(StartTileTint(hovered, ImGui::IsMouseDown(0)));
        const float side = ImGui::GetContentRegionAvail().x;
        // The source rectangle picks a quarter of the picture: o % 2 is its column and o / 2 its
        // row. For a 512 × 512 texture, tile 2 reads (0, 256, 256, 256), and the bottom-right
        // quarter is never shown.
        platform::Image(setupTexture, {side, side - ImGui::GetTextLineHeightWithSpacing()},
                        sf::FloatRect(0.5f * tex.x * static_cast<float>(o % 2), 0.5f * tex.y * static_cast<float>(o / 2),
                                      0.5f * tex.x, 0.5f * tex.y),
                        tint);
        // The Selectable is disabled and highlighted only by hover; clicks are handled below.
        ImGui::Selectable(LL::get().ind("setupOption[]", o).c_str(), hovered, ImGuiSelectableFlags_Disabled);
        ImGui::EndChild();
        // A release over a tile acts on it. The third tile opens Settings over this dialog, and
        // the other two switch to screen 1 or 2 and mark the dialog fresh.
        if (hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
            if (o == 2) {
                Queue(Settings);
            } else {
                levelSelectScreen = o + 1;
                popUpFreshOpen[LevelSelect] = true;
            }
        }
    }
}

} // namespace rux
