// The programs vxtool runs in its place for the verbs whose material needs libraries of its
// own (helpers.cpp), each built from this file with the verbs it runs: vxtool-export
// (export, verify-site: libcrypto, libFLAC), vxtool-import (import, import-mod: libxmp,
// libsamplerate), vxtool-font (font, fonts: FreeType, zlib). They take the verb first.

#include "tools/vxtool/verb_docs.h"
#include "tools/vxtool/verbs.h"

namespace {

using namespace vxtool;

constexpr VerbRun kVerbs[] = {
#if defined(VX_HELPER_EXPORT)
    {"export", verb_export},
    {"verify-site", verb_verify_site},
#elif defined(VX_HELPER_IMPORT)
    {"import", verb_import},
    {"import-mod", verb_import},
#elif defined(VX_HELPER_FONT)
    {"font", verb_font},
    {"fonts", verb_fonts},
#else
#error "a helper names its verbs: VX_HELPER_EXPORT, VX_HELPER_IMPORT or VX_HELPER_FONT"
#endif
};

}  // namespace

int main(int argc, char** argv) {
  return run_command_line(argc, argv, kVerbs, kVxtoolHeader, "vxtool", VX_VERSION);
}
