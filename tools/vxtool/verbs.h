#pragma once
// vxtool's verbs. Each takes the arguments after the verb and returns the exit status.

#include <string>
#include <string_view>
#include <vector>

namespace vxtool {

using Args = std::vector<std::string>;

// verify's checks of the directory: prints each problem and returns 1, or returns 0 (with
// "ok N members" when `print_ok`).
int verify_container(const std::string& path, bool print_ok);

// The verb's usage line (without "vxtool "), from the verb table.
const char* verb_usage(std::string_view verb);

// lbm's usage line: vxtool's verb table and vxtool-lbm share it.
inline constexpr const char* kLbmUsage =
    "lbm IN -o OUT.lbm [--mode 320x200|640x350|640x480] [--crop] [--dither] [--palette FILE] "
    "[--scale smooth|nearest] [--background COLOUR]";

int verb_list(const Args& args);         // list CONTAINER
int verb_extract(const Args& args);      // extract CONTAINER NAME [-o FILE]
int verb_extract_all(const Args& args);  // extract-all CONTAINER DIR
int verb_pack(const Args& args);         // pack OUT FILE|NAME=FILE...
int verb_verify(const Args& args);       // verify CONTAINER [--deep]
int verb_check(const Args& args);        // check CONTAINER
int verb_article(const Args& args);      // article IN.txt -o OUT
int verb_text(const Args& args);         // text CONTAINER NAME
int verb_page(const Args& args);         // page CONTAINER NAME --width 38|80 --page N [-o OUT.png]
int verb_font(const Args& args);         // font TEXT TITLE -o VX.CHR
int verb_fonts(const Args& args);        // fonts CONTAINER|VX.CHR [-o SHEET.png] [--bdf T B]
int verb_lbm(const Args& args);          // lbm IN.png -o OUT.lbm (in vxtool-lbm)
// vxtool's verbs that run a program of their own in its place (helpers.cpp): lbm
// (vxtool-lbm), export and verify-site (vxtool-export), import and import-mod
// (vxtool-import), font and fonts (vxtool-font).
int run_lbm_helper(const Args& args);
int run_export_helper(const Args& args);
int run_verify_site_helper(const Args& args);
int run_import_helper(const Args& args);
int run_import_mod_helper(const Args& args);
int run_font_helper(const Args& args);
int run_fonts_helper(const Args& args);
int verb_picture(const Args& args);         // picture CONTAINER NAME -o OUT.png
int verb_pieces(const Args& args);          // pieces IN.png... -o VX.PIC
int verb_extract_pieces(const Args& args);  // extract-pieces CONTAINER|VX.PIC -o DIR
int verb_panel(const Args& args);           // panel IN.png -o MENU.PIC | panel X --to-png OUT
int verb_music(const Args& args);           // music CONTAINER [--device D] [--speed V] ...
int verb_import(const Args& args);          // import IN -o SAXOPHO.STM [--speed V] ...
int verb_new(const Args& args);             // new DIR
int verb_export(const Args& args);          // export ISSUE -o DIR
int verb_verify_site(const Args& args);     // verify-site DIR
int verb_help(const Args& args);            // help [VERB]

}  // namespace vxtool
