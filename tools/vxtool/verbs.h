#pragma once
// vxtool's verbs. Each takes the arguments after the verb and returns the exit status.

#include <string>
#include <vector>

namespace vxtool {

using Args = std::vector<std::string>;

int verb_list(const Args& args);         // list CONTAINER
int verb_extract(const Args& args);      // extract CONTAINER NAME [-o FILE]
int verb_extract_all(const Args& args);  // extract-all CONTAINER DIR
int verb_pack(const Args& args);         // pack OUT FILE|NAME=FILE...
int verb_verify(const Args& args);       // verify CONTAINER
int verb_article(const Args& args);      // article IN.txt -o OUT
int verb_text(const Args& args);         // text CONTAINER NAME
int verb_page(const Args& args);         // page CONTAINER NAME --width 38|80 --page N [-o OUT.png]
int verb_fonts(const Args& args);        // fonts CONTAINER -o OUT.png
int verb_lbm(const Args& args);          // lbm IN.png -o OUT.lbm
int verb_picture(const Args& args);      // picture CONTAINER NAME -o OUT.png
int verb_music(const Args& args);        // music CONTAINER [--device D] [--speed V] ...
int verb_export(const Args& args);       // export ISSUE -o DIR

}  // namespace vxtool
