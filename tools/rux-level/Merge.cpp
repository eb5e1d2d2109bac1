// diff, merge, text and git-setup: levels under version control.
#include "Commands.hpp"
#include "editor/SideFile.hpp"
#include "editor/SideFileMerge.hpp"
#include "level/Binary.hpp"
#include "level/FileIO.hpp"
#include "level/LevelLoadOptions.hpp"
#include "level/LevelMerge.hpp"
#include <RUX.hpp>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ruxlevel {
namespace {

// Loads a level to compare; on failure prints the file and the fault.
bool Load(const std::string& file, rux::Level& level) {
    // Set before loading so that compared levels never need a graphics context.
    rux::Graphics::setHeadless(true);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        Fail(file, fs::exists(file, ec) ? "not a file" : "no such file");
        return false;
    }
    std::string error;
    // Loads with the options used for comparing, not the plain loadFromFile used by the other
    // commands.
    if (!rux::LoadLevelForCompare(file, level, error)) {
        Fail(file, error);
        return false;
    }
    return true;
}

// Standard base64 with padding. Each three bytes become four characters, and the reserve is the
// exact output size. Example: a single byte 0x4D becomes "TQ==".
std::string Base64(std::string_view bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned(std::uint8_t(bytes[i])) << 16) | (unsigned(std::uint8_t(bytes[i + 1])) << 8) |
                           std::uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += table[(v >> s) & 63];
    }
    // Tail of one or two bytes: one byte gives two characters and "==", two bytes give three
    // characters and "=".
    if (i < bytes.size()) {
        unsigned v = unsigned(std::uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= unsigned(std::uint8_t(bytes[i + 1])) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Runs a program with its arguments (no shell); its standard output goes to `out` when given.
int Run(const std::vector<std::string>& args, std::string* out = nullptr) {
    int pipefd[2] = {-1, -1};
    // A pipe is made only when output is wanted; otherwise the child shares this process's stdout.
    if (out && pipe(pipefd) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (out) {
            // In the child, stdout becomes the pipe's write end. Both original ends are closed so
            // that only the redirected one stays open.
            dup2(pipefd[1], 1);
            close(pipefd[0]);
            close(pipefd[1]);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execvp searches PATH for the program, so "git" needs no full path.
        execvp(argv[0], argv.data());
        // Reached only when exec fails. _exit skips the parent's atexit handlers and stream
        // flushes copied into the child.
        _exit(127);
    }
    if (out) {
        // The parent closes its write end so that read sees end of file once the child exits.
        // Reading fully before waitpid keeps the child from blocking on a full pipe.
        close(pipefd[1]);
        char buf[4096];
        for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) out->append(buf, static_cast<std::size_t>(n));
        close(pipefd[0]);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    // -1 covers pipe, fork or wait failure and a child killed by a signal, so callers see it as a
    // non-zero status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Wraps in single quotes, turning each quote into '\''. Example: it's becomes 'it'\''s'. The
// quoted path then survives the shell that runs git's driver strings.
std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A file that cannot be read counts as not a side file and is then handled as a level.
bool IsSideFile(const std::string& file) {
    std::string bytes;
    if (!rux::ReadWholeFile(file, bytes)) return false;
    rux::ByteReader in(bytes);
    return in.str() == rux::c_sideFileVersion && in.ok();
}

// The editor's side files merge record by record; their conflicts go to stderr only.
int MergeSide(const std::string& base, const std::string& ours, const std::string& theirs, const std::string& out) {
    std::string b, o, t, merged, error;
    for (const auto& [file, bytes] : {std::pair{&base, &b}, {&ours, &o}, {&theirs, &t}})
        if (!rux::ReadWholeFile(*file, *bytes, &error)) return Fail(*file, error), 2;
    std::vector<rux::MergeConflict> conflicts;
    if (!rux::MergeSideFiles(b, o, t, merged, conflicts, error)) return Fail(ours, error), 2;
    if (!rux::WriteFileAtomically(out, merged, &error)) return Fail(out, error), 2;
    // The merged file is already written when conflicts exist; ours is kept for each of them and
    // the status is 1.
    if (conflicts.empty()) return 0;
    std::cerr << rux::ConflictText(conflicts) << "rux-level: " << conflicts.size()
              << (conflicts.size() == 1 ? " conflict" : " conflicts") << " kept as ours\n";
    return 1;
}

} // namespace

int Diff(const std::string& a, const std::string& b, bool json) {
    rux::Level la, lb;
    // Short-circuits: when A fails, B is not loaded, so only one message is printed.
    if (!Load(a, la) || !Load(b, lb)) return 2;
    const rux::LevelDiff diff = rux::DiffLevels(la, lb);
    const std::string text = json ? rux::DiffJson(diff) : rux::DiffText(diff);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return diff.empty() ? 0 : 1;
}

int GitDiff(const std::string& path, const std::string& a, const std::string& b) {
    // git hands /dev/null for the side where the file does not exist.
    rux::Level la, lb;
    // A /dev/null side stays a default-constructed level, so the diff shows the other side as
    // wholly added or removed.
    const bool ok = (a == "/dev/null" || Load(a, la)) && (b == "/dev/null" || Load(b, lb));
    std::printf("diff --rux-level a/%s b/%s\n", path.c_str(), path.c_str());
    if (!ok) {
        std::printf("(cannot compare the level versions; see the message above)\n");
        return 0;
    }
    const std::string text = rux::DiffText(rux::DiffLevels(la, lb));
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Another status would make git stop showing the rest of the diff.
    return 0;
}

int Text(const std::string& file) {
    rux::Level level;
    if (!Load(file, level)) return 2;
    std::string out;
    for (const auto& [path, asset] : level.assets) {
        const std::string flags = rux::ShowAssetFlags(asset);
        out += "asset " + path.generic_string() + (flags.empty() ? "" : " (" + flags + ")") + "\n";
    }
    for (const auto& [name, o] : level.objects) {
        out += "object \"" + name + "\" (" + rux::ObjectKindName(o) + ")\n";
        for (const rux::ObjectField& f : rux::ObjectFields())
            if (f.applies(o) && f.name != "kind") {
                const std::string v = f.show(o);
                if (!v.empty()) out += "  " + f.name + ": " + v + "\n";
            }
        for (const rux::CustomProperty& p : o.properties) out += "  property " + p.name + ": " + rux::ShowProperty(&p) + "\n";
        if (!o.tileMap) continue;
        // One line per row, runs of equal cells shortened, so that a line diff shows the rows painted.
        const rux::TileMap& m = *o.tileMap;
        for (unsigned y = 0; y < m.count.y; ++y) {
            out += "  row " + std::to_string(y) + ":";
            // Run-length per row. Example: cells v v v w print " v x3; w;", with each run ending
            // in ";".
            for (unsigned x = 0; x < m.count.x;) {
                const rux::CellValue v = rux::CellAt(m, x, y);
                unsigned n = 1;
                while (x + n < m.count.x && rux::CellAt(m, x + n, y) == v) ++n;
                out += " " + rux::ShowCell(v);
                if (n > 1) out += " x" + std::to_string(n);
                out += ";";
                x += n;
            }
            out += "\n";
        }
    }
    const rux::LayerTable& layers = level.layers;
    for (std::size_t g = 0; g < layers.groups.size(); ++g) {
        const std::string notes = rux::DescribeLayer(layers, layers.groups[g]);
        out += "group " + std::to_string(g) + " \"" + layers.groups[g].name + "\"" + (notes.empty() ? "" : " (" + notes + ")") + "\n";
    }
    for (const auto& [z, l] : layers.byZ) {
        const std::string notes = rux::DescribeLayer(layers, l);
        out += "layer " + std::to_string(z) + " \"" + l.name + "\"" + (notes.empty() ? "" : " (" + notes + ")") + "\n";
    }
    for (const auto& [path, set] : level.tileSets) {
        out += "tile set \"" + path.string() + "\" cells of " + std::to_string(set.cellSize.x) + "x" +
               std::to_string(set.cellSize.y) + " gap " + std::to_string(set.gap.x) + "," + std::to_string(set.gap.y) + "\n";
        for (const auto& [id, t] : set.tiles) out += "  cell " + std::to_string(id) + ": " + rux::DescribeTile(t) + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int Merge(const std::string& base, const std::string& ours, const std::string& theirs, const std::string& out,
          const std::string& name) {
    // Takes the side-file path only when all three inputs are side files; otherwise each must load
    // as a level.
    if (IsSideFile(base) && IsSideFile(ours) && IsSideFile(theirs)) return MergeSide(base, ours, theirs, out);
    rux::Level lb, lo, lt;
    if (!Load(base, lb) || !Load(ours, lo) || !Load(theirs, lt)) return 2;
    const std::vector<rux::MergeConflict> conflicts = rux::MergeLevels(lb, lo, lt);
    std::string bytes;
    // The output is ours as it stands after MergeLevels.
    lo.saveToMemory(bytes);
    std::string error;
    // git passes the level's path as the name; without one the side file sits next to the output.
    const std::string sideFile = (name.empty() ? out : name) + ".conflicts";
    if (!conflicts.empty()) {
        // Their version goes along, so that the editor can take their side of each conflict.
        std::string theirBytes, side;
        if (!rux::ReadWholeFile(theirs, theirBytes, &error)) return Fail(theirs, error), 2;
        side = "{\"level\":" + rux::JsonQuote(name.empty() ? out : name) + ",\"conflicts\":" +
               rux::ConflictJson(conflicts) + ",\"theirs\":\"" + Base64(theirBytes) + "\"}\n";
        // Written before the merged output, so a failure here leaves the output untouched.
        if (!rux::WriteFileAtomically(sideFile, side, &error)) return Fail(sideFile, error), 2;
    }
    // With conflicts the status is 1, which git reads as an unresolved merge.
    if (!rux::WriteFileAtomically(out, bytes, &error)) return Fail(out, error), 2;
    if (conflicts.empty()) return 0;
    const std::string text = rux::ConflictText(conflicts);
    std::cerr << text << "rux-level: " << conflicts.size() << (conflicts.size() == 1 ? " conflict" : " conflicts")
              << " kept as ours; listed in " << sideFile << "\n";
    return 1;
}

int GitSetup(const std::string& repo) {
    std::string top;
    // A failed git run or empty output both count as not being in a repository.
    if (Run({"git", "-C", repo, "rev-parse", "--show-toplevel"}, &top) != 0 || top.empty())
        return Fail(repo, "not inside a git repository"), 2;
    while (!top.empty() && (top.back() == '\n' || top.back() == '\r')) top.pop_back();
    std::error_code ec;
    // When the tool's own path cannot be read, the bare name is used and the PATH search is
    // skipped.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // The installed tool by name, so that the settings survive upgrades; any other by its path.
    std::string tool = ec ? std::string("rux-level") : ShellQuote(self.string());
    if (const char* path = std::getenv("PATH"); path && !ec) {
        const std::string dirs = path;
        // Splits PATH on ':' and includes the last entry, skipping empty entries. Example:
        // "/usr/bin:/opt/x" checks /usr/bin/rux-level and then /opt/x/rux-level. equivalent
        // compares file identity, so a symlinked install also matches.
        for (std::size_t start = 0; start <= dirs.size();) {
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            const fs::path candidate = fs::path(dirs.substr(start, end - start)) / "rux-level";
            std::error_code same;
            if (end > start && fs::equivalent(candidate, self, same)) {
                tool = "rux-level";
                break;
            }
            start = end + 1;
        }
    }
    // git's placeholders: %O base, %A ours (also the output), %B theirs, %P the path.
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"merge.rux-level.name", "RUX level three-way merge"},
        {"merge.rux-level.driver", tool + " merge %O %A %B -o %A --name %P"},
        {"diff.rux-level.command", tool + " git-diff"},
        {"diff.rux-level.textconv", tool + " text"},
    };
    for (const auto& [key, value] : settings) {
        std::string now;
        // A missing key leaves `now` empty, which never equals a value, so the key is set.
        Run({"git", "-C", top, "config", "--local", "--get", key}, &now);
        if (!now.empty() && now.back() == '\n') now.pop_back();
        if (now == value) {
            std::printf("git config %s: already set\n", key.c_str());
            continue;
        }
        if (Run({"git", "-C", top, "config", "--local", key, value}) != 0) return Fail(top, "git config " + key + " failed"), 2;
        std::printf("git config %s = %s\n", key.c_str(), value.c_str());
    }
    const fs::path attributes = fs::path(top) / ".gitattributes";
    std::string text, error;
    if (fs::exists(attributes, ec) && !rux::ReadWholeFile(attributes, text, &error)) return Fail(attributes.string(), error), 2;
    bool changed = false;
    // A rule counts as present only when a whole line matches it exactly; otherwise it is appended
    // with a newline kept before it.
    for (const std::string line : {"*.rux merge=rux-level diff=rux-level", "*.led merge=rux-level"}) {
        bool present = false;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            if (text.compare(start, end - start, line) == 0) present = true;
            start = end + 1;
        }
        if (present) {
            std::printf("%s: already holds \"%s\"\n", attributes.c_str(), line.c_str());
            continue;
        }
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += line + "\n";
        changed = true;
        std::printf("%s: added \"%s\"\n", attributes.c_str(), line.c_str());
    }
    // The file is written only when a line was added, so a second run changes nothing.
    if (changed && !rux::WriteFileAtomically(attributes, text, &error)) return Fail(attributes.string(), error), 2;
    return 0;
}

} // namespace ruxlevel
