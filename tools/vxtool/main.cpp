// vxtool: lists, builds, checks and exports issue containers.

#include "tools/vxtool/verb_docs.h"
#include "tools/vxtool/verbs.h"

namespace {

using namespace vxtool;

// Every verb, in the order of the help's table (verb_docs.cpp).
constexpr VerbRun kVerbs[] = {
    {"list", verb_list},
    {"extract", verb_extract},
    {"extract-all", verb_extract_all},
    {"pack", verb_pack},
    {"verify", verb_verify},
    {"check", verb_check},
    {"article", verb_article},
    {"text", verb_text},
    {"page", verb_page},
    {"font", run_font_helper},
    {"fonts", run_fonts_helper},
    {"lbm", run_lbm_helper},
    {"picture", verb_picture},
    {"pieces", verb_pieces},
    {"extract-pieces", verb_extract_pieces},
    {"panel", verb_panel},
    {"music", verb_music},
    {"import", run_import_helper},
    {"import-mod", run_import_mod_helper},
    {"new", verb_new},
    {"export", run_export_helper},
    {"verify-site", run_verify_site_helper},
    {"help", verb_help},
};

}  // namespace

int main(int argc, char** argv) {
  return run_command_line(argc, argv, kVerbs, kVxtoolHeader, "vxtool", VX_VERSION);
}
