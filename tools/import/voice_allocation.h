#pragma once
// A song of more channels than the driver's four voices, folded into them note by note.
// Every note of the walked song (from the row a channel starts it to the last row it is
// heard, before the channel's next note) is given a voice as it starts: a voice that is
// free, else the voice whose note matters least now, when the new note matters more; a
// note that finds none is dropped, a note whose voice is taken is cut short. What a note
// is worth: how loud it sounds (its volume and its sample's strength), whether it carries
// the melody (the highest of the notes sounding) or the bass (the lowest), and whether it
// is tonal (its sample plays at several pitches in the song) rather than a drum hit, which
// yields to a tonal note. A sounding note is worth less as it fades and as a sample that
// does not loop runs out.

#include <vector>

#include "tools/import/tracker_song.h"

namespace import {

// What became of one original channel's notes.
struct ChannelNotes {
  int notes = 0;
  int kept = 0;       // sounded to their end
  int cut_short = 0;  // gave their voice to another note before their end
  int dropped = 0;    // found no voice
};

// Fills the four voices of every row from the rows' `all` (then emptied) and counts the
// lost effects of what sounds; one entry per original channel.
std::vector<ChannelNotes> fold_voices(TrackerSong& song);

}  // namespace import
