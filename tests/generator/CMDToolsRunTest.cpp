/*
 * Runs the tool end to end in its generate, re-render and merge modes, writing into an "out"
 * folder. The tests then check the printed settings, the progress text and the files produced:
 * PNG, TYU frame, SVG and TYV video. A fixture writes a 64×64 target image once for the suite. Its
 * Generate helper builds small, seeded generator arguments, and the caller can append options to
 * these, with later options overriding earlier ones. Local helpers read files, count substrings,
 * check that SVG output is well-formed XML, and read a "translate(x y)" pair so a shape's position
 * can be compared with the frame file. Failure cases check the error text and the non-zero exit
 * status.
 */
#include "TestImages.hpp"
#include "ToolRun.hpp"

#include "Tessly.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstdio>
#include <iterator>

namespace
{
    // Reads the whole file as raw bytes. A file that cannot be opened gives an empty string.
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // Counts overlapping matches, because each search restarts one character after the last hit.
    // For example, Count("aaa", "aa") gives 2.
    std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // Well-formed as XML: every tag closed in order, attribute values quoted and free of '<'
    // and of '&' other than entities. Returns the element names in document order.
    std::vector<std::string> XmlElements(const std::string& xml, std::string& fault)
    {
        // "open" is the stack of elements not yet closed. "names" lists every element opened, in
        // document order, including self-closing ones.
        std::vector<std::string> open, names;
        std::size_t at = xml.find("<?xml");
        // The document must begin with the declaration at offset 0. Otherwise the loop below never
        // runs and only the fault is reported.
        if (at != 0)
            fault = "no XML declaration";
        // Scanning starts at the end of the declaration, so the "<?xml" tag itself is never
        // treated as an element.
        at = xml.find("?>");
        while (fault.empty() && (at = xml.find('<', at)) != std::string::npos)
        {
            const std::size_t end = xml.find('>', at);
            if (end == std::string::npos)
                return fault = "unclosed tag", names;
            std::string tag = xml.substr(at + 1, end - at - 1);
            // The next search resumes at this '>', so text between tags is skipped over without
            // being checked.
            at = end;
            if (tag.find('<') != std::string::npos)
                return fault = "'<' inside a tag", names;
            if (tag[0] == '/')
            {
                // A closing tag must match the innermost open element, which enforces proper
                // nesting.
                if (open.empty() || open.back() != tag.substr(1))
                    return fault = "mismatched </" + tag.substr(1) + ">", names;
                open.pop_back();
                continue;
            }
            // A tag ending in '/' closes itself, so it is recorded but never pushed onto the open
            // stack.
            const bool empty = tag.back() == '/';
            const std::string name = tag.substr(0, tag.find_first_of(" /"));
            // An odd number of double quotes means some attribute value is left open.
            if (Count(tag, "\"") % 2 != 0)
                return fault = "unbalanced quotes in <" + name + ">", names;
            // Each '&' must have a ';' somewhere later in the same tag, which is all that is
            // checked for an entity.
            for (std::size_t amp = tag.find('&'); amp != std::string::npos; amp = tag.find('&', amp + 1))
                if (tag.find(';', amp) == std::string::npos)
                    return fault = "bare '&' in <" + name + ">", names;
            names.push_back(name);
            if (!empty)
                open.push_back(name);
        }
        // Elements still open when the input ends are reported by the innermost one.
        if (fault.empty() && !open.empty())
            fault = "<" + open.back() + "> never closed";
        return names;
    }

    // The numbers of the first "translate(x y)" after `from`.
    sf::Vector2f Translation(const std::string& text, std::size_t from)
    {
        const std::size_t at = text.find("translate(", from);
        sf::Vector2f t;
        // If sscanf does not match, the fields keep their zero defaults.
        std::sscanf(text.c_str() + at, "translate(%f %f)", &t.x, &t.y);
        return t;
    }

    class ToolModes : public ::testing::Test
    {
    protected:
        // Runs once for all ToolModes tests, so every test shares photo.png and the "out" folder.
        static void SetUpTestSuite()
        {
            WriteTarget("photo.png", 64, 64);
            std::filesystem::create_directories("out");
        }

        // Small, fast, reproducible generator settings.
        static std::vector<std::string> Generate(const std::string& output, std::vector<std::string> extra = {})
        {
            // Seed 3 makes the runs repeatable. With 25 shapes, and 30 and 2 for -AE and -AG (the
            // smallest values the parser accepts), each run stays short.
            std::vector<std::string> args = {"-G", "-I", "photo.png", "-O", output, "-S", "25",
                                             "-AE", "30", "-AG", "2", "-AS", "3", "24", "--seed", "3"};
            args.insert(args.end(), extra.begin(), extra.end());
            return args;
        }
    };

    TEST(ToolProgress, LineHasTwentyCellsPercentAndCount)
    {
        // The bar has 20 cells, filled in proportion to the count with the fraction dropped: 1 of
        // 3 fills 6 cells (6.67 truncated). The percentage is printed with six significant digits
        // (33.3333). Each line ends in '\r', so the next update overwrites it.
        EXPECT_EQ(rux::CMDTools::ProgressLine(500, 1000), "[==========          ] 50% Count: 500 / 1000\r");
        EXPECT_EQ(rux::CMDTools::ProgressLine(0, 3), "[                    ] 0% Count: 0 / 3\r");
        EXPECT_EQ(rux::CMDTools::ProgressLine(1, 3), "[======              ] 33.3333% Count: 1 / 3\r");
        EXPECT_EQ(rux::CMDTools::ProgressLine(3, 3), "[====================] 100% Count: 3 / 3\r");
    }

    TEST_F(ToolModes, GenerateReRenderAndMergeEndToEnd)
    {
        const ToolRun gen = RunTool(Generate("out/cmd", {"-PNG", "-TYU", "--progress"}));
        ASSERT_EQ(gen.result, 1) << gen.log;
        EXPECT_TRUE(Contains(gen.log, "Tessly Generator settings: \nInput image location: photo.png\n"
                                      "Output image location: out/cmd\nTexture: [Default squares]\nShape count: 25\n"
                                      "Export as: .png .tyu \nAdvanced settings: \nShape min rotation: 0\n"
                                      "Shape max rotation: 360\nShape min size: 3\nShape max size: 24\n"
                                      "Object evolution count: 30\nObject generation count: 2\nSeed: 3\n\n"))
            << gen.log;
        // The final progress line is followed by the newlines and the timing message.
        EXPECT_TRUE(Contains(gen.log, "] 100% Count: 25 / 25\r\n\nFinished in ")) << gen.log;
        EXPECT_TRUE(Contains(gen.log, " seconds.\n"));

        sf::Image png;
        ASSERT_TRUE(png.loadFromFile("out/cmd.png"));
        EXPECT_EQ(png.getSize(), sf::Vector2u(64, 64));
        tyu::Frame frame;
        ASSERT_TRUE(frame.loadFromFile("out/cmd.tyu"));
        EXPECT_EQ(frame.getShapeCount(), 25u);

        // Re-renders the frame at a different size with x4 antialiasing, drawing only 10 shapes,
        // to check that -P sets the PNG size.
        const ToolRun big = RunTool({"-R", "-I", "out/cmd.tyu", "-O", "out/big", "-P", "128", "96", "-A", "4", "-D", "10"});
        ASSERT_EQ(big.result, 1) << big.log;
        EXPECT_TRUE(Contains(big.log, "Tessly Re-render settings: \nInput TYU file location: out/cmd.tyu\n"
                                      "Output PNG location: out/big\nTexture: [Default squares]\n"
                                      "PNG resolution: 128x96\nAntialiasing: x4\nShapes to re-render: 10\nFinished in "))
            << big.log;
        sf::Image rendered;
        ASSERT_TRUE(rendered.loadFromFile("out/big.png"));
        EXPECT_EQ(rendered.getSize(), sf::Vector2u(128, 96));

        // The same frame at its own size, all shapes, gives the generator's PNG back.
        ASSERT_EQ(RunTool({"-R", "-I", "out/cmd.tyu", "-O", "out/same", "-P", "64", "64"}).result, 1);
        sf::Image same;
        ASSERT_TRUE(same.loadFromFile("out/same.png"));
        // Rendering the frame at its own size with all shapes must reproduce the generator's PNG
        // to within a small error.
        EXPECT_LT(Rmse(same, png), 12.0);

        // The datasheet mixes a CRLF line ending, a file that cannot be opened and a last line
        // with no newline. With -C 4, the fourth frame reads past the three lines and is skipped
        // as empty.
        std::ofstream("sheet.txt") << "out/cmd.tyu\r\nout/missing.tyu\nout/cmd.tyu";
        const ToolRun merge = RunTool({"-M", "-I", "sheet.txt", "-O", "out/clip", "-C", "4", "--progress"});
        ASSERT_EQ(merge.result, 1) << merge.log;
        EXPECT_TRUE(Contains(merge.log, "Tessly Video merger settings: \nInput TYU datasheet location: sheet.txt\n"
                                        "Output TYV location: out/clip\n\n1/4\r2/4\r"))
            << merge.log;
        EXPECT_TRUE(Contains(merge.log, "Frame 2 skipped: out/missing.tyu cannot be opened.\n"));
        EXPECT_TRUE(Contains(merge.log, "Frame 4 skipped: line 4 of the datasheet is empty.\n"));
        EXPECT_TRUE(Contains(merge.log, "Merged 2 of 4 frames into out/clip.tyv.\n"));
        const std::string video = ReadFile("out/clip.tyv");
        // The first 12 bytes of the video are compared byte for byte with the expected header.
        EXPECT_EQ(video.substr(0, 12), std::string("TYV002\x40\x00\x40\x00\x02\x00", 12));
        tyu::FrameAnimation animation;
        EXPECT_TRUE(animation.loadFromFile("out/clip.tyv"));
        // Only the two frames that loaded are in the video, although four were asked for.
        EXPECT_EQ(animation.getFrameCount(), 2);
    }

    TEST_F(ToolModes, ConstantRotationAndSizeWriteFlagsThree)
    {
        // The extra options come after the base ones and override them, so the run uses 5 shapes,
        // size 10, and rotation fixed at 30.
        const ToolRun run = RunTool(Generate("out/flat", {"-TYU", "-AR", "30", "30", "-AS", "10", "10", "-S", "5"}));
        ASSERT_EQ(run.result, 1) << run.log;
        const std::string file = ReadFile("out/flat.tyu");
        ASSERT_GE(file.size(), 22u);
        // 30 degrees is stored as 42 because 30 / 0.703125 = 42.67 is truncated.
        EXPECT_EQ(file.substr(14, 8), std::string("\x03\0\0\0\x2A\0\x0A\0", 8));   // rotation 42, size 10
        EXPECT_FALSE(std::filesystem::exists("out/flat.png"));
    }

    TEST_F(ToolModes, SvgHasOneElementPerShapeInTheFrameSizedViewBox)
    {
        sf::Image star;
        // A 4×4 transparent texture with one opaque pixel, used for the textured run.
        star.create(4, 4, sf::Color(255, 255, 255, 0));
        star.setPixel(1, 1, sf::Color(200, 100, 50));
        star.saveToFile("star.png");
        for (bool textured : {false, true})
        {
            std::vector<std::string> extra = {"-SVG", "-TYU", "-S", "12"};
            // With a texture, shapes are written as "use" elements, and the texture data is
            // embedded once.
            if (textured)
                extra.insert(extra.end(), {"-T", "star.png"});
            const std::string out = textured ? "out/textured" : "out/vector";
            const ToolRun run = RunTool(Generate(out, extra));
            ASSERT_EQ(run.result, 1) << run.log;
            EXPECT_TRUE(Contains(run.log, "Export as: .tyu .svg \n")) << run.log;
            EXPECT_FALSE(std::filesystem::exists(out + ".png"));

            const std::string svg = ReadFile(out + ".svg");
            std::string fault;
            const std::vector<std::string> elements = XmlElements(svg, fault);
            ASSERT_EQ(fault, "") << svg;
            ASSERT_FALSE(elements.empty());
            EXPECT_EQ(elements[0], "svg");
            EXPECT_TRUE(Contains(svg, "width=\"64\" height=\"64\" viewBox=\"0 0 64 64\""));

            tyu::Frame frame;
            ASSERT_TRUE(frame.loadFromFile(out + ".tyu"));
            ASSERT_GT(frame.getShapeCount(), 0u);
            // The black background, then one element per shape.
            const std::string shape = textured ? "use" : "rect";
            // The first "rect" is the background. In the untextured run the shapes are also
            // "rect", so everything after this first one must be shapes.
            const std::size_t background = std::size_t(std::find(elements.begin(), elements.end(), "rect") - elements.begin());
            ASSERT_LT(background, elements.size());
            const std::vector<std::string> shapes(elements.begin() + long(background) + 1, elements.end());
            EXPECT_EQ(shapes, std::vector<std::string>(frame.getShapeCount(), shape)) << svg;

            // The first shape sits where the frame file puts it.
            const sf::Vector2f centre = (frame.getVertices()[0].position + frame.getVertices()[2].position) * 0.5f;
            const sf::Vector2f placed = Translation(svg, svg.find("<" + shape + " "));
            EXPECT_NEAR(placed.x, centre.x, 1e-3);
            EXPECT_NEAR(placed.y, centre.y, 1e-3);
            // The textured SVG embeds the texture once as base64 PNG data, and the untextured one
            // never does.
            EXPECT_EQ(Count(svg, "data:image/png;base64,iVBORw0KGgo"), textured ? 1u : 0u);
        }
    }

    struct FailCase
    {
        std::vector<std::string> args;
        std::string message;
    };

    TEST_F(ToolModes, FailuresAreReportedAndExitNonZero)
    {
        // Each file below sets up one failure: a PNG that does not decode, a file beginning with
        // the video tag, a frame saved with no size, an empty datasheet, and a directory occupying
        // the SVG output path.
        std::ofstream("broken.png") << "not a picture";
        std::ofstream("foreign.tyu") << "TYV002 something else";
        Tessly::Save({}, {0, 0}, "nosize.tyu", 0);
        std::ofstream("empty.txt") << "";
        std::filesystem::create_directories("out/svgfolder.svg");
        const FailCase cases[] = {
            {{"-G", "-I", "broken.png", "-O", "x", "-PNG"}, "Cannot load the target image broken.png."},
            {{"-G", "-I", "photo.png", "-O", "x", "-PNG", "-T", "broken.png"}, "Failed to load image"},
            {{"-R", "-I", "foreign.tyu", "-O", "x"}, "Not a readable frame file: foreign.tyu."},
            {{"-R", "-I", "nosize.tyu", "-O", "x"}, "The frame file nosize.tyu has no picture size."},
            {{"-M", "-I", "empty.txt", "-O", "x", "-C", "2"}, "No frame could be merged."},
            {{"-M", "-I", "photo.png", "-O", "nofolder/x", "-C", "2"}, "Invalid output location: the folder nofolder does not exist."},
            {{"-G", "-I", "photo.png", "-O", "out/svgfolder", "-SVG", "-S", "2", "-AE", "30", "-AG", "2"},
             "Failed to write out/svgfolder.svg"},
        };
        for (const FailCase& c : cases)
        {
            const ToolRun run = RunTool(c.args);
            EXPECT_TRUE(Contains(run.log, c.message)) << run.log;
            // Every failure, whatever its mode, must map to exit status 1.
            EXPECT_EQ(rux::CMDTools::ExitStatus(run.result, false), 1) << run.log;
        }
    }
}
