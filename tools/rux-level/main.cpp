// rux-level: level files for build pipelines and version control, from the command line.
#include "Commands.hpp"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Printed whole by --help, -h or help. main also dispatches git-diff, which this text does not
// list, and every argument check returns 2 through Usage, as the exit-status paragraph says.
const char* const c_help =
    "Usage: rux-level COMMAND ARGUMENTS\n"
    "\n"
    "Commands:\n"
    "  info FILE.rux                 print the version, the assets and the objects\n"
    "                                (kind, z order, position, name), the layers and groups\n"
    "  info L/N --levels             one line per level of project N in folder L, tab separated:\n"
    "                                name, x, y, width, height (world pixels), then each\n"
    "                                neighbour as SIDE:NAME (left, right, top, bottom, overlap)\n"
    "  json FILE.rux [OUT.json]      write the level as JSON (default FILE.json; - for stdout)\n"
    "  resave IN.rux OUT.rux         read any supported version (#1.4 to #1.10) and write the\n"
    "                                oldest that holds the level (#1.7 unless it needs more);\n"
    "                                refused while asset files are missing\n"
    "  render IN.rux OUT.png [--size WxH] [--camera NAME] [--hide-layer NAME]...\n"
    "         [--show-layer NAME]... [--ignore-visibility] [--advance-animations MS]\n"
    "                                draw the level into a PNG through the main camera, 1:1 and\n"
    "                                1280x720 by default, or through the named camera with its\n"
    "                                size, rotation and resolution multiplier. --hide-layer\n"
    "                                leaves a layer out, --show-layer draws only the layers it\n"
    "                                names (a layer in a group by its own name; an unnamed one\n"
    "                                as \"Layer Z\"), --ignore-visibility draws hidden layers too,\n"
    "                                --advance-animations shows animated tiles as they are MS\n"
    "                                milliseconds after the start\n"
    "  render L/N OUT.png --world|--level NAME [layer options]\n"
    "                                draw every level of the project at its place, 1:1, over\n"
    "                                the box holding them all (transparent where no level is),\n"
    "                                or one level over exactly its bounds\n"
    "  trace ATLAS.png --tile WxH [--alpha A] [--tolerance T]\n"
    "                                print as JSON the opaque area (alpha above A, default 0) of\n"
    "                                each WxH cell of the picture as polygons with holes, within T\n"
    "                                pixels (default 1) of the pixels' edges; cells numbered row by\n"
    "                                row from 0, empty cells left out\n"
    "  script IN.rux SCRIPT.lua OUT.rux [--time-limit SECONDS]\n"
    "                                run the Lua script's main once against the level, with the\n"
    "                                editor's rux_ functions and sandbox, and write the result;\n"
    "                                any error or message of the script writes nothing (exit 1).\n"
    "                                The run stops after SECONDS (default 5); no display needed\n"
    "  pack L/N OUT.rpk              write the package of project N in folder L with every file:\n"
    "                                the folder L/N and the level and side files L/N.rux, L/N.led\n"
    "  unpack PACKAGE.rpk L/N        write every file of the package into project N of folder L,\n"
    "                                creating L/N when missing; a damaged package writes nothing\n"
    "  import MAP.tmx|MAP.tmj L/N    create project N in folder L from a Tiled map: L/N.rux,\n"
    "                                L/N.led and the map's images under L/N, its main camera\n"
    "                                centred on the map; orthogonal maps only, and only files\n"
    "                                inside the map's folder are read. Notes on stderr list\n"
    "                                what the level has no place for\n"
    "  export IN.rux OUT.tmx|OUT.tmj write the level as a Tiled map: TMX with its tilesets as\n"
    "                                .tsx files beside it, or Tiled JSON with them inside\n"
    "  import W.world L/N            create project N from a Tiled world: one level per map,\n"
    "                                named after the map's file without extension, listed in\n"
    "                                L/N.world at the maps' places\n"
    "  export L/N OUT.world          write every level of the project as NAME.tmx beside\n"
    "                                OUT.world, and the world listing them\n"
    "  diff A.rux B.rux [--json]     what changed from A to B: objects added, removed, renamed\n"
    "                                and changed field by field, tile cells as rectangles,\n"
    "                                properties and assets. Exit 0 equal, 1 different, 2 error\n"
    "  merge BASE OURS THEIRS [-o OUT] [--name PATH]\n"
    "                                three-way merge per object, field, property, cell and\n"
    "                                asset into OUT (default OURS). Conflicts keep ours, are\n"
    "                                listed on stderr and in PATH.conflicts (PATH defaults to\n"
    "                                OUT) for the editor, and exit 1; unreadable inputs exit 2\n"
    "  git-setup [REPO]              make git merge and diff .rux files with this tool: the\n"
    "                                repository's driver settings and .gitattributes\n"
    "  text FILE.rux                 the level as lines of text (git's textconv)\n"
    "  --help                        show this text\n"
    "\n"
    "Asset paths resolve against the level's project folder (for L/N.rux that is L/N).\n"
    "info, json, resave, script, trace, import and export need no display; the first four check that\n"
    "asset files exist without decoding them. render draws with OpenGL and needs an X display\n"
    "(xvfb-run on a server).\n"
    "Output files are replaced in one step; on any error nothing is written.\n"
    "Exit status: 0 success, 1 a file could not be read or written or the script failed (pack\n"
    "and unpack name each file they left out), 2 wrong arguments.\n";

// Every argument error goes through here: one line on stderr and status 2. main returns that value
// as is, so wrong arguments never reach a command.
int Usage(const char* what) {
    std::fprintf(stderr, "rux-level: %s (see rux-level --help)\n", what);
    return 2;
}

// Parses WxH into w and h, each from 1 to 65536. w and h are written only on success, so a
// caller's zero shows that the option was never given.
bool ParseSize(const std::string& text, unsigned& w, unsigned& h) {
    unsigned long a = 0, b = 0;
    char x = 0;
    char rest = 0;
    // sscanf must fill exactly three fields. "640x480" gives 3 and passes; "640x480px" gives 4
    // because the trailing character is read into rest; "640*480" fails on the separator. Both x
    // and X are accepted.
    if (std::sscanf(text.c_str(), "%lu%c%lu%c", &a, &x, &b, &rest) != 3 || (x != 'x' && x != 'X')) return false;
    // Zero is refused here, and main relies on it: a nonzero width means --size was given. "-1"
    // read by %lu wraps to a huge value and fails the 65536 bound.
    if (a == 0 || b == 0 || a > 65536 || b > 65536) return false;
    w = static_cast<unsigned>(a);
    h = static_cast<unsigned>(b);
    return true;
}

} // namespace

// Dispatches on the first argument; each branch checks its own argument count or options and
// returns the command's status, or 2 through Usage.
int main(int argc, char** argv) {
    // argv[0], the program's name, is dropped, so args[0] is the command and a bare invocation
    // leaves args empty.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(c_help, stdout);
        return 0;
    }
    if (command == "info") {
        // The --levels flag may come before or after L/N, but only with exactly two arguments;
        // "info a.rux extra" falls through to the one-file error.
        if (args.size() == 3 && (args[1] == "--levels" || args[2] == "--levels"))
            return ruxlevel::InfoLevels(args[1] == "--levels" ? args[2] : args[1]);
        if (args.size() != 2) return Usage("info takes one level file");
        return ruxlevel::Info(args[1]);
    }
    if (command == "json") {
        if (args.size() != 2 && args.size() != 3) return Usage("json takes a level file and an optional output");
        std::string out = args.size() == 3 ? args[2] : args[1];
        // Without an output, the input's extension is replaced by .json. "maps/a.rux" has its dot
        // after the last slash and becomes "maps/a.json"; "my.dir/level" has no dot after the
        // slash and becomes "my.dir/level.json". A given third argument is passed on unchanged.
        if (args.size() == 2) {
            const auto dot = out.rfind('.');
            const auto slash = out.rfind('/');
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) out.erase(dot);
            out += ".json";
        }
        return ruxlevel::Json(args[1], out);
    }
    if (command == "resave") {
        if (args.size() != 3) return Usage("resave takes an input and an output file");
        return ruxlevel::Resave(args[1], args[2]);
    }
    if (command == "render") {
        ruxlevel::RenderOptions options;
        std::vector<std::string> files;
        bool world = false;
        std::string level;
        // Options and the two file names may come in any order; each non-option argument is added
        // to files in sequence.
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--world") {
                world = true;
            } else if (args[i] == "--level" && i + 1 < args.size()) {
                level = args[++i];
                if (level.empty()) return Usage("--level wants a name");
            } else if (args[i] == "--size" && i + 1 < args.size()) {
                if (!ParseSize(args[++i], options.width, options.height)) return Usage("--size wants WxH");
            } else if (args[i] == "--camera" && i + 1 < args.size()) {
                options.camera = args[++i];
                if (options.camera.empty()) return Usage("--camera wants a name");
            } else if (args[i] == "--hide-layer" && i + 1 < args.size()) {
                // --hide-layer and --show-layer may repeat; each occurrence adds one name, and an
                // empty name is kept.
                options.hideLayers.push_back(args[++i]);
            } else if (args[i] == "--show-layer" && i + 1 < args.size()) {
                options.showLayers.push_back(args[++i]);
            } else if (args[i] == "--ignore-visibility") {
                options.ignoreVisibility = true;
            } else if (args[i] == "--advance-animations" && i + 1 < args.size()) {
                char* end = nullptr;
                const std::string& ms = args[++i];
                // strtoull would accept "-5" by negating it, hence the leading-minus test. *end
                // rejects trailing text such as "10ms", and the emptiness test rejects "", which
                // strtoull reads as 0.
                const unsigned long long v = std::strtoull(ms.c_str(), &end, 10);
                if (ms.empty() || *end || ms[0] == '-') return Usage("--advance-animations wants milliseconds");
                options.advanceAnimations = v;
            } else if (args[i].rfind("--", 0) == 0) {
                return Usage(("unknown option " + args[i]).c_str());
            } else {
                files.push_back(args[i]);
            }
        }
        // Either flag selects the project form, and the two together are refused. Because
        // ParseSize never yields zero, a nonzero width means --size was given; like --camera, it
        // has no place in a 1:1 project drawing.
        if (world || !level.empty()) {
            if (world && !level.empty()) return Usage("render takes --world or --level, not both");
            if (files.size() != 2) return Usage("render takes a project L/N and an output PNG");
            if (options.width || !options.camera.empty()) return Usage("--world and --level draw 1:1, without --size or --camera");
            // level is empty for --world, and RenderWorld then draws every level over the world's
            // bounds.
            return ruxlevel::RenderWorld(files[0], level, files[1], options);
        }
        // Without --world or --level, the first file is a single level and the second is the PNG.
        if (files.size() != 2) return Usage("render takes an input level and an output PNG");
        return ruxlevel::Render(files[0], files[1], options);
    }
    if (command == "trace") {
        unsigned w = 0, h = 0;
        unsigned long alpha = 0;
        double tolerance = 1.0;
        std::vector<std::string> files;
        // Same scheme as render: options in any order, and an option that takes a value matches
        // only when one follows.
        for (std::size_t i = 1; i < args.size(); ++i) {
            char* end = nullptr;
            if (args[i] == "--tile" && i + 1 < args.size()) {
                if (!ParseSize(args[++i], w, h)) return Usage("--tile wants WxH");
            } else if (args[i] == "--alpha" && i + 1 < args.size()) {
                // strtoul wraps "-1" to a huge value, which the 254 bound rejects. 255 is refused
                // because only alpha above A counts as opaque, and an 8-bit alpha never exceeds
                // 255.
                alpha = std::strtoul(args[++i].c_str(), &end, 10);
                if (args[i].empty() || *end || alpha > 254) return Usage("--alpha wants 0 to 254");
            } else if (args[i] == "--tolerance" && i + 1 < args.size()) {
                // The range test is written negated so that "nan" is refused too, since a NaN
                // fails every comparison.
                tolerance = std::strtod(args[++i].c_str(), &end);
                if (args[i].empty() || *end || !(tolerance >= 0 && tolerance <= 1000)) return Usage("--tolerance wants pixels");
            } else if (args[i].rfind("--", 0) == 0) {
                return Usage(("unknown option " + args[i]).c_str());
            } else {
                files.push_back(args[i]);
            }
        }
        // w stays 0 only when --tile was never given, because ParseSize refuses zero.
        if (files.size() != 1 || w == 0) return Usage("trace takes an atlas picture and --tile WxH");
        return ruxlevel::Trace(files[0], w, h, unsigned(alpha), float(tolerance));
    }
    if (command == "script") {
        double seconds = 5.0;
        std::vector<std::string> files;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--time-limit" && i + 1 < args.size()) {
                char* end = nullptr;
                seconds = std::strtod(args[++i].c_str(), &end);
                // An empty value leaves end at the start, so *end is the terminator and seconds is
                // 0, which the positive test refuses. NaN fails that test as well, and the cap of
                // 86400 seconds is one day.
                if (*end || !(seconds > 0 && seconds <= 86400)) return Usage("--time-limit wants seconds");
            } else if (args[i].rfind("--", 0) == 0) {
                return Usage(("unknown option " + args[i]).c_str());
            } else {
                files.push_back(args[i]);
            }
        }
        // The three files are IN.rux, SCRIPT.lua and OUT.rux in that order, wherever --time-limit
        // appears among them.
        if (files.size() != 3) return Usage("script takes an input level, a script and an output level");
        return ruxlevel::Script(files[0], files[1], files[2], seconds);
    }
    if (command == "pack") {
        // Takes exactly a project L/N and an output package; there are no options.
        if (args.size() != 3) return Usage("pack takes a project folder and an output package");
        return ruxlevel::Pack(args[1], args[2]);
    }
    if (command == "unpack") {
        if (args.size() != 3) return Usage("unpack takes a package and a project folder");
        return ruxlevel::Unpack(args[1], args[2]);
    }
    if (command == "import") {
        if (args.size() != 3) return Usage("import takes a map file and a project folder L/N");
        // ImportMap tells a .world file from a single map by its extension, so both import forms
        // share this argument count.
        return ruxlevel::ImportMap(args[1], args[2]);
    }
    if (command == "export") {
        if (args.size() != 3) return Usage("export takes a level file and an output map");
        // ExportMap sends an OUT ending in .world to the world export and any other OUT to the
        // single-map export.
        return ruxlevel::ExportMap(args[1], args[2]);
    }
    if (command == "diff") {
        std::vector<std::string> files;
        bool json = false;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // --json may come anywhere among the files; any other -- argument is refused.
            if (args[i] == "--json") json = true;
            else if (args[i].rfind("--", 0) == 0) return Usage(("unknown option " + args[i]).c_str());
            else files.push_back(args[i]);
        }
        if (files.size() != 2) return Usage("diff takes two level files");
        return ruxlevel::Diff(files[0], files[1], json);
    }
    if (command == "git-diff") {
        // git calls a diff command with seven arguments. Only the first, second and fifth are
        // passed on: the path name, the old file and the new file, in git's external-diff order.
        if (args.size() != 8) return Usage("git-diff takes the seven arguments git passes to a diff command");
        return ruxlevel::GitDiff(args[1], args[2], args[5]);
    }
    if (command == "text") {
        if (args.size() != 2) return Usage("text takes one level file");
        return ruxlevel::Text(args[1]);
    }
    if (command == "merge") {
        std::vector<std::string> files;
        std::string out, name;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // Unlike the other commands, any argument that starts with a single dash is an option.
            // So "-" cannot name a file, and a trailing -o or --name without a value is refused as
            // unknown.
            if (args[i] == "-o" && i + 1 < args.size()) out = args[++i];
            else if (args[i] == "--name" && i + 1 < args.size()) name = args[++i];
            else if (args[i].rfind("-", 0) == 0) return Usage(("unknown option " + args[i]).c_str());
            else files.push_back(args[i]);
        }
        if (files.size() != 3) return Usage("merge takes BASE OURS THEIRS");
        // OUT defaults to OURS, which is then overwritten with the result; an empty name is passed
        // on when --name is absent.
        return ruxlevel::Merge(files[0], files[1], files[2], out.empty() ? files[1] : out, name);
    }
    if (command == "git-setup") {
        if (args.size() > 2) return Usage("git-setup takes at most a repository folder");
        // Without an argument, the current folder is taken as the repository.
        return ruxlevel::GitSetup(args.size() == 2 ? args[1] : ".");
    }
    // Any other first word, including an unlisted option such as -v, ends here with status 2.
    return Usage(("unknown command " + command).c_str());
}
