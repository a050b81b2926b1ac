#include "tools/vxtool/verb_docs.h"

#include <cstdio>
#include <string>

#include "tools/vxtool/cli.h"
#include "tools/vxtool/verbs.h"

namespace {

struct VerbDoc {
  const char* name;
  const char* usage;
  const char* help;  // what the verb does, printed by `vxtool help VERB`
};

// One entry per verb, in the order `vxtool help` lists them.
constexpr VerbDoc kVerbDocs[] = {
    {"list", "list CONTAINER",
     "One line per directory entry, in directory order: NAME SIZE OFFSET."},
    {"extract", "extract CONTAINER NAME [-o FILE]",
     "Writes one member's bytes to FILE (default: the member's name). Names compare\n"
     "exactly, case included."},
    {"extract-all", "extract-all CONTAINER DIR",
     "Writes every member into DIR (created if missing). A repeated or unusable name, or a\n"
     "member running past the end of the file, is skipped with a message and status 1."},
    {"pack", "pack OUT FILE|NAME=FILE...",
     "Builds a container: an MZ stub, the directory, the members in the order given. NAME\n"
     "must be an upper-case DOS 8.3 name (without NAME=, the file's own name is used). The\n"
     "folder of OUT must exist. A bad or repeated name is refused and nothing is written."},
    {"verify", "verify CONTAINER [--deep]",
     "Checks the directory: its terminator, every offset and size against the file, the\n"
     "names. Prints each problem and exits 1, or prints 'ok N members'. --deep checks\n"
     "every member as the reader will use it (as `vxtool check`)."},
    {"check", "check CONTAINER",
     "Everything verify checks, then the members the reader needs (TARTALOM.TXT, VX.CHR,\n"
     "MENU.PIC, VX.PIC, BEGIN.LBM; MODUL.DRV and SAXOPHO.STM for music), each article laid\n"
     "out page by page in both widths, every link's target (article, picture, program),\n"
     "every inline picture number against VX.PIC and its fit in the text area, every\n"
     "picture against the loader's sizes, the fonts' and panel's sizes, and the module's\n"
     "header, orders, patterns and samples. Each problem is printed with the member and\n"
     "the place; status 1 when there is any, else 'ok N members checked'."},
    {"article", "article IN.txt -o OUT",
     "Article markup (UTF-8) to the article byte format. A character the fonts' layout\n"
     "cannot show (capital I with acute: write I) and a second link on a line (the reader\n"
     "follows one link a line) are errors naming the file and line. See vxtool(1) for the\n"
     "markup."},
    {"text", "text CONTAINER NAME",
     "An article member back to markup, on standard output (the two round-trip)."},
    {"page",
     "page (CONTAINER NAME | IN.txt --font VX.CHR [--pieces VX.PIC]) --width 38|80 --page N "
     "[-o OUT.png]",
     "Lays out pages 0 to N as the reader does and prints 'next V' and 'links K:OFFSET...'\n"
     "for page N; -o writes the text layer as a 640 x 352 PNG. The article is a member of a\n"
     "container, or an article's markup file seen before it is packed, in the fonts of\n"
     "--font (a VX.CHR or a container) and with the inline pictures of --pieces (a VX.PIC or\n"
     "a container; none without it)."},
    {"font", "font TEXT TITLE [-o VX.CHR] [--sheet SHEET.png]",
     "Lays out an 8 x 16 text font and a 16 x 32 title font as VX.CHR in the issue's code\n"
     "page (437 with the Hungarian letters). Each is a bitmap font (PSF 1 or 2, gzip-\n"
     "compressed or not, or BDF) or an outline face (TrueType, OpenType), which FreeType\n"
     "renders at the cell's size, hinted for the pixel grid: the largest size at which the\n"
     "face's lines and every glyph fit the cell, each character taken by its Unicode code\n"
     "point. Every needed character the source lacks is listed, and nothing is written. A\n"
     "glyph with the private-use code point U+F700 + B goes to position B as it stands; the\n"
     "title font's pictogram at 83h/84h is drawn in when the source has none there.\n"
     "For an outline face it prints the size chosen and how high its capitals come out,\n"
     "and warns of capitals under half the cell's height (a proportional face is sized by\n"
     "its widest letters) and of needed letters that come out as one glyph (Ö = Ő).\n"
     "--sheet writes every glyph of both fonts as `vxtool fonts` draws them, with or\n"
     "without -o."},
    {"fonts", "fonts CONTAINER|VX.CHR [-o SHEET.png] [--bdf TEXT.bdf TITLE.bdf]",
     "A sheet of both fonts (-o), and/or both fonts as BDF files (--bdf) that `vxtool font`\n"
     "turns back into the same VX.CHR."},
    {"lbm", vxtool::kLbmUsage,
     "A PNG, JPEG, GIF, BMP, PNM, TIFF, WebP, QOI or SVG picture as an IFF picture the\n"
     "reader shows (its size read first: at most 24 Mpixels, sides at most 16 to 1). A PNG\n"
     "already of a mode's size with few enough colours\n"
     "(16, or 256 at 320 x 200) is written exactly as it is, as ILBM (16 colours or fewer)\n"
     "or PBM. Any other is scaled to the mode (default: the mode of its own size, else\n"
     "320x200), keeping its aspect as the mode shows on a 4:3 screen, letterboxed in black\n"
     "or, with --crop, cut to fill; its colours are reduced by libimagequant to the mode's\n"
     "(256 at 320 x 200, else 16), --dither dithering them, or to the colours of --palette\n"
     "FILE (one a line, #RRGGBB or R G B, as a GIMP palette), for pictures that must share\n"
     "a set of colours. --scale nearest scales pixel art by one whole number across and\n"
     "down (each pixel a block, or every k-th pixel of a picture larger than the mode),\n"
     "centred; smooth (the default) averages. --background COLOUR (#RRGGBB or \"R G B\")\n"
     "lies under the picture's transparency and fills the letterbox (default black)."},
    {"picture", "picture CONTAINER NAME|FILE.LBM -o OUT.png",
     "Decodes a picture member, or a picture file before it is packed (as `vxtool lbm`\n"
     "writes it), with the reader's own loader and writes what the screen shows after the\n"
     "fade-in, at the mode's own resolution."},
    {"pieces", "pieces IN.png... -o VX.PIC",
     "The inline pictures VX.PIC from PNGs, piece 0 first, in the order given. Each PNG is\n"
     "black (background) and white (text colour) only, a multiple of 8 pixels wide, at most\n"
     "640 x 352. {pic N} in an article places piece N."},
    {"extract-pieces", "extract-pieces CONTAINER|VX.PIC -o DIR",
     "Each inline picture as DIR/piece-N.png (black and white), which `vxtool pieces`\n"
     "turns back into the same VX.PIC."},
    {"panel", "panel IN.png -o MENU.PIC | panel CONTAINER|MENU.PIC --to-png OUT.png",
     "The panel MENU.PIC from one 640 x 144 drawing in the 16 colours of the first colour\n"
     "scheme: rows 0-63 the panel as it stands at the bottom of the screen; rows 64-103 the\n"
     "up looks and rows 104-143 the down looks of the seven buttons, each at its own place\n"
     "across (pixels 0, 56, 120, 176, 232, 296, 352; widths 56, 64, 56, 56, 64, 56, 56; 40\n"
     "rows, 39 for the sixth button). Pixels right of the buttons and the sixth button's\n"
     "last row are not used and must be black. --to-png draws a MENU.PIC the same way.\n"
     "The colours, pixel value and RGB: 0 #000000, 1 #512C00, 2 #A65D00, 3 #FF8E00,\n"
     "4 #456159, 5 #2C2441, 6 #5D518A, 7 #8E7DD3, 8 #34514D, 9 #456565, 10 #597579,\n"
     "11 #71868E, 12 #8A96A6, 13 #A6AABA, 14 #BEC3CF, 15 #DFDFE7 (the other two schemes\n"
     "show the same pixel values in their own colours)."},
    {"music",
     "music CONTAINER [--device D] [--speed V] [--seconds S] [--module FILE.stm] [-o OUT.wav]",
     "Renders the module through the reader's driver: device D (1-4, default 1), rate V x\n"
     "100 Hz (1-655, default 220), S seconds (0-3600, default 60), as unsigned 8-bit mono\n"
     "WAV at the timer's own rate (default music.wav)."},
    {"import", "import IN -o SAXOPHO.STM [--speed V] [--channels a,b,c,d] [--subsong N]",
     "A module of another tracker (MOD, S3M, XM, IT and the other formats libxmp reads)\n"
     "converted to the module the reader plays, at the rate it plays (speed V, 10-655,\n"
     "default 220): each row as long as the original's as the driver's tempo effect allows,\n"
     "each sample resampled (and copied where needed) so that every note sounds at its own\n"
     "pitch, 8-bit mono, loops kept, at most 65,520 bytes. Volumes, slides and arpeggios\n"
     "follow as the driver's effects can; what does not survive (vibrato, tremolo, sample\n"
     "offset, ...) is listed in one warning. A module with notes in more than four channels\n"
     "is folded into the driver's four voices note by note (the melody, the bass and the\n"
     "loudest notes first; drum hits yield to tonal notes; a note that finds no voice is\n"
     "dropped, one whose voice is taken is cut short), summed up per channel; --channels\n"
     "picks four channels by hand instead. Short of room for samples, length and rate are\n"
     "traded before pitch (said in the summary); each note more than 10 cents off is named\n"
     "in a warning, the worst first. A module of several songs (subsongs) says how many\n"
     "and how long each is; the first is converted, --subsong N takes song N. Prints one\n"
     "pass's length of the converted song and of the original."},
    {"import-mod", "import-mod IN -o SAXOPHO.STM [--speed V] [--channels a,b,c,d] [--subsong N]",
     "The same as `vxtool import`."},
    {"new", "new DIR",
     "Writes a small starter issue into DIR (which must not exist, or be empty): two\n"
     "articles, two pictures, an inline picture, a panel drawing, a short module, and\n"
     "build.sh, the vxtool calls that build DIR/issue/Vx#4.exe from every file of its\n"
     "folders and check it, naming each file it skips and why (the fonts come from the\n"
     "Linux console's, TEXT_FONT and TITLE_FONT choose others, bitmap or outline), and\n"
     "README.txt, which says how to bring in any picture (lbm), any module (import) and\n"
     "any font (font)."},
    {"export",
     "export ISSUE -o DIR [--date] [--bag [--bag-info LABEL=VALUE]... [--bag-info-file FILE]] "
     "[--with-reader [--reader-dir WEB]]",
     "The issue (the container, or the folder that holds it) as a static website in DIR:\n"
     "index.html is the contents; one page per article with each page as the reader shows\n"
     "it (image) and as text with real links; one page per picture; one pass of the song\n"
     "as music.flac with a player on every page; a search page; the original container and\n"
     "the programs its links name in DIR/eredeti; manifest.json saying what became of each\n"
     "member, with the size and SHA-256 of every file, the container and each member (see\n"
     "verify-site), the tool's version and the options; --date adds today's date (or\n"
     "SOURCE_DATE_EPOCH's). SHA256SUMS lists every file for `sha256sum -c`. With --bag\n"
     "DIR (new, or an empty folder) is a BagIt package instead: the site in DIR/data,\n"
     "bagit.txt, bag-info.txt, manifest-sha256.txt and tagmanifest-sha256.txt. bag-info.txt\n"
     "holds the title and a description unless given, what --bag-info-file FILE (lines\n"
     "'Label: value') and each --bag-info LABEL=VALUE give (Source-Organization,\n"
     "Contact-Name, Contact-Email, External-Identifier, ...), then Bagging-Date (today, or\n"
     "SOURCE_DATE_EPOCH's day), Bag-Size, Payload-Oxum and Bag-Software-Agent.\n"
     "Reading needs no script, from file:// or any web server.\n"
     "--with-reader also puts the reader in the browser into DIR (reader.html, its scripts\n"
     "and the container) and gives every article page a link that opens it at that\n"
     "article, from a web server or from file://. The reader comes from WEB, the\n"
     "folder `make web` builds (default: build/web beside the program's folder, else the\n"
     "installed share/vellaxo/web); without it nothing is written and the status is 2."},
    {"verify-site", "verify-site DIR",
     "Checks a site `vxtool export` wrote against its manifest.json: every file it lists is\n"
     "there, a plain file of its size and SHA-256, nothing else is (no file, no folder),\n"
     "and each member of the original container, where its directory places it, has the\n"
     "SHA-256 the manifest kept (a changed container names its damaged members).\n"
     "SHA256SUMS is checked too, and a bag (DIR/bagit.txt) as a bag: bagit.txt,\n"
     "bag-info.txt (its form, and Payload-Oxum against the payload), every tag file against\n"
     "the tag manifest, the payload manifest, and nothing else beside data/. Every list it\n"
     "reads is refused past 4 MB. Prints each problem and exits 1, or prints\n"
     "'ok N files, M members'."},
    {"help", "help [VERB]", "Lists the verbs, or says what one does."},
};

const VerbDoc* find_doc(std::string_view name) {
  for (const VerbDoc& v : kVerbDocs) {
    if (name == v.name) {
      return &v;
    }
  }
  return nullptr;
}

void print_usage_line(FILE* out, const VerbDoc& v) {
  std::fprintf(out, "  vxtool %s\n", v.usage);
}

int print_verb_help(const VerbDoc& v) {
  std::printf("usage: vxtool %s\n\n%s\n", v.usage, v.help);
  return 0;
}

}  // namespace

namespace vxtool {
namespace {

void print_all_verbs(FILE* out) {
  std::fprintf(out, "%.*s", static_cast<int>(kVxtoolHeader.size()), kVxtoolHeader.data());
  for (const VerbDoc& v : kVerbDocs) {
    print_usage_line(out, v);
  }
}

}  // namespace

const char* verb_usage(std::string_view name) {
  const VerbDoc* v = find_doc(name);
  return v ? v->usage : "help";
}

int verb_help(const Args& args) {
  if (args.empty()) {
    print_all_verbs(stdout);
    return 0;
  }
  const VerbDoc* v = args.size() == 1 ? find_doc(args[0]) : nullptr;
  if (!v) {
    report("help", "no verb '" + args[0] + "'");
    print_all_verbs(stderr);
    return kStatusUsage;
  }
  return print_verb_help(*v);
}

int run_command_line(int argc, char** argv, std::span<const VerbRun> verbs, std::string_view header,
                     std::string_view program, std::string_view version) {
  const auto print_verbs = [&](FILE* out) {
    std::fprintf(out, "%.*s", static_cast<int>(header.size()), header.data());
    for (const VerbRun& run : verbs) {
      if (const VerbDoc* v = find_doc(run.name)) {
        print_usage_line(out, *v);
      }
    }
  };
  if (argc < 2) {
    print_verbs(stderr);
    return kStatusUsage;
  }
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    print_verbs(stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("%.*s %.*s\n", static_cast<int>(program.size()), program.data(),
                static_cast<int>(version.size()), version.data());
    return 0;
  }
  const VerbRun* run = nullptr;
  for (const VerbRun& r : verbs) {
    if (first == r.name) {
      run = &r;
    }
  }
  const VerbDoc* doc = find_doc(first);
  if (run == nullptr || doc == nullptr) {
    report("", "unknown verb '" + std::string(first) + "'");
    print_verbs(stderr);
    return kStatusUsage;
  }
  const Args args(argv + 2, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      return print_verb_help(*doc);
    }
  }
  return run->run(args);
}

}  // namespace vxtool
