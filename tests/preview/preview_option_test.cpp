// tessaro --preview: the picture of exactly the bytes the print sends, made
// by tessaro-view beside the program, with or without a printer.
#include <string>

#include <gtest/gtest.h>

#include "preview_helpers.h"

namespace {

struct preview_run {
    int exit_code;
    std::string out;
    std::string errors;
};

// Runs the built tessaro in `folder` with `arguments`, no keys on stdin.
preview_run run_tessaro(const std::string& folder, const std::string& arguments)
{
    std::string command = "cd '" + folder + "' && LC_ALL=C " + std::string(TESSARO_PATH) + " " + arguments +
                          " </dev/null >stdout.txt 2>stderr.txt";
    return {run_command(command), read_file(folder + "/stdout.txt"), read_file(folder + "/stderr.txt")};
}

class preview_option : public ::testing::Test {
protected:
    std::string folder = temporary_folder("preview-option");
    void SetUp() override
    {
        write_file(folder + "/box.txt", "\xC9\xCD\xBB\r\n\xC8\xCD\xBC\r\n");
        write_file(folder + "/drawing.png", "\xC9\xCD\xBB\r\n");  // a text file with a picture's name
        // Two pages of 75 rows, coloured as ANSI art.
        std::string art;
        for (int r = 0; r < 80; r++)
            art += "\x1B[1;3" + std::to_string(r % 8) + "m\xB3\x1B[" + std::to_string(r % 70) + "C\xDB\r\n";
        write_file(folder + "/pages.ans", art);
    }
};

}  // namespace

TEST_F(preview_option, picture_shows_the_stream_that_the_print_sends)
{
    preview_run printed = run_tessaro(folder, "box.txt -3 -d --output=plain.prn");
    ASSERT_EQ(printed.exit_code, 7) << printed.errors;
    for (const char* size_options : {"box.txt -3 -d", "box.txt -5 -m", "box.txt -1", "pages.ans --ansi --pages=all -2",
                                     "pages.ans --ansi --pages=2- -4"}) {
        SCOPED_TRACE(size_options);
        std::string options = size_options;
        preview_run both = run_tessaro(folder, options + " --output=both.prn --preview=both.png");
        EXPECT_EQ(both.exit_code, 7) << both.errors;
        std::string sent = std::to_string(read_file(folder + "/both.prn").size());
        EXPECT_EQ(both.errors.rfind("tessaro: printed ", 0), 0u) << both.errors;
        EXPECT_TRUE(both.errors.ends_with(" bands (" + sent + " bytes) to 'both.prn' and the preview 'both.png'\n"))
            << both.errors;
        ASSERT_EQ(run_command("cd '" + folder + "' && " + std::string(TESSARO_VIEW_PATH) +
                              " both.prn viewed.png 2>/dev/null"),
                  0);
        // Made from the same bytes, the two pictures are the same file.
        EXPECT_EQ(read_file(folder + "/both.png"), read_file(folder + "/viewed.png"));
    }
    // The stream sent beside a preview is the stream of a plain print.
    run_tessaro(folder, "box.txt -3 -d --output=both.prn --preview=both.png");
    EXPECT_EQ(read_file(folder + "/both.prn"), read_file(folder + "/plain.prn"));
}

// The print's carriage and the resolution asked for reach tessaro-view: the
// picture is the one it makes of the stream with the same --carriage and
// --dpi, and differs from the one of its defaults.
TEST_F(preview_option, the_carriage_and_the_resolution_are_passed_on)
{
    preview_run r = run_tessaro(folder,
                                "box.txt -3 --carriage=8 --preview-dpi=100 --output=narrow.prn "
                                "--preview=narrow.png");
    ASSERT_EQ(r.exit_code, 7) << r.errors;
    // No warning: only the closing line.
    EXPECT_EQ(r.errors.rfind("tessaro: printed ", 0), 0u) << r.errors;
    EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
    std::string view = "cd '" + folder + "' && " + std::string(TESSARO_VIEW_PATH);
    ASSERT_EQ(run_command(view + " --carriage=8 --dpi=100 narrow.prn viewed.png 2>/dev/null"), 0);
    ASSERT_EQ(run_command(view + " narrow.prn default.png 2>/dev/null"), 0);
    EXPECT_EQ(read_file(folder + "/narrow.png"), read_file(folder + "/viewed.png"));
    EXPECT_NE(read_file(folder + "/narrow.png"), read_file(folder + "/default.png"));
}

// The head reaches tessaro-view too: --preview-pins=24 draws the 9-pin
// stream as tessaro-view --pins=24 does, and a 24-pin print (--pins=24) is
// drawn on a 24-pin printer's paper unless --preview-pins=9 asks for a
// 9-pin one's.
TEST_F(preview_option, the_print_head_is_passed_on)
{
    struct head_case {
        const char* print;  // tessaro's options beside --output=F.prn --preview=F.png
        const char* view;   // tessaro-view's for the same picture of F.prn
    } cases[] = {
        {"--preview-pins=24", "--pins=24"},
        {"--pins=24", "--pins=24"},
        {"--pins=24 --preview-pins=9", ""},
    };
    for (const head_case& c : cases) {
        SCOPED_TRACE(c.print);
        preview_run r = run_tessaro(folder, std::string("box.txt -2 --output=f.prn --preview=f.png ") + c.print);
        if (r.exit_code == 64 && r.errors.find("'--pins=24' is not an option") != std::string::npos)
            GTEST_SKIP() << "this build prints for the 9-pin head only";
        ASSERT_EQ(r.exit_code, 7) << r.errors;
        std::string view = "cd '" + folder + "' && " + std::string(TESSARO_VIEW_PATH) + " f.prn ";
        ASSERT_EQ(run_command(view + c.view + " viewed.png 2>/dev/null"), 0);
        ASSERT_EQ(run_command(view + (*c.view == 0 ? "--pins=24" : "") + " other.png 2>/dev/null"), 0);
        EXPECT_EQ(read_file(folder + "/f.png"), read_file(folder + "/viewed.png"));
        EXPECT_NE(read_file(folder + "/f.png"), read_file(folder + "/other.png"));
    }
}

TEST_F(preview_option, a_preview_alone_opens_no_printer)
{
    // With no printer device on the machine a print fails (74); a preview
    // alone does not look for one.
    for (const char* picture : {"alone.png", "alone.pdf"}) {
        SCOPED_TRACE(picture);
        preview_run r = run_tessaro(folder, std::string("box.txt -2 --preview=") + picture);
        EXPECT_EQ(r.exit_code, 7) << r.errors;
        EXPECT_NE(r.out.find("Now printing"), std::string::npos);
        std::string made = read_file(folder + "/" + picture);
        EXPECT_EQ(made.substr(0, 4), std::string(picture).ends_with(".png") ? "\x89PNG" : "%PDF");
    }
}

TEST_F(preview_option, pictures_that_cannot_be_made)
{
    struct refused_case {
        const char* arguments;
        int exit_code;
        const char* message;
    } cases[] = {
        {"box.txt -2 --preview=box.txt.gif", 64, "needs a file name ending in .png or .pdf"},
        {"drawing.png -2 --preview=./drawing.png", 64, "refusing to write the picture over the input file"},
        {"box.txt -2 --preview=no/such/folder/p.png", 74, "the preview 'no/such/folder/p.png' was not made"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.arguments);
        preview_run r = run_tessaro(folder, c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    }
    EXPECT_EQ(read_file(folder + "/drawing.png"), "\xC9\xCD\xBB\r\n");
}
