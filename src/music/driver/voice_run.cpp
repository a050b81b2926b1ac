#include "music/driver/voice_run.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VX_RUN_SSSE3 1
#include <immintrin.h>
#endif

namespace music::driver {

#ifdef VX_RUN_SSSE3
bool vector_runs_available() {
  return __builtin_cpu_supports("ssse3");
}
#else
bool vector_runs_available() {
  return false;
}
#endif

VoiceRun::VoiceRun(const uint8_t* base, uint32_t step, uint8_t volume, bool reads_inside,
                   bool vectors)
    : base_(base), step_(step), volume_(volume) {
  if (!vectors || !reads_inside || volume > kMaxVolume || step > kVectorMostStep) {
    return;  // sample by sample
  }
  loads_ = static_cast<uint8_t>(step <= 0x10000 ? 1 : (step + 0xFFFF) >> 16);
#ifdef VX_RUN_SSSE3
  // The same as below, eight lanes at a time (x86-64 always has these instructions).
  const __m128i first = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  const __m128i second = _mm_add_epi16(first, _mm_set1_epi16(8));
  const __m128i part = _mm_set1_epi16(static_cast<int16_t>(step & 0xFFFF));
  const __m128i whole = _mm_set1_epi16(static_cast<int16_t>(step >> 16));
  const __m128i flip = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  _mm_store_si128(
      reinterpret_cast<__m128i*>(offsets_),
      _mm_packus_epi16(
          _mm_add_epi16(_mm_mullo_epi16(first, whole), _mm_mulhi_epu16(first, part)),
          _mm_add_epi16(_mm_mullo_epi16(second, whole), _mm_mulhi_epu16(second, part))));
  _mm_store_si128(reinterpret_cast<__m128i*>(low_),
                  _mm_xor_si128(_mm_mullo_epi16(first, part), flip));
  _mm_store_si128(reinterpret_cast<__m128i*>(low_ + 8),
                  _mm_xor_si128(_mm_mullo_epi16(second, part), flip));
#else
  const uint32_t whole = step >> 16;
  const uint32_t part = step & 0xFFFF;
  for (uint32_t i = 0; i < kVectorChunk; ++i) {
    const uint32_t p = i * part;
    offsets_[i] = static_cast<uint8_t>(i * whole + (p >> 16));
    low_[i] = static_cast<uint16_t>((p & 0xFFFF) ^ 0x8000);
  }
#endif
}

uint32_t VoiceRun::add(uint32_t at, uint8_t* out, uint32_t count, size_t room) const {
  if (volume_ != 0) {  // a silent voice adds nothing but still moves on
    // A vector chunk costs about what a few samples one by one do.
    if (loads_ != 0 && count >= kVectorChunk / 2) {
      add_vectors(at, out, count, room);
    } else {
      add_samples(at, out, count);
    }
  }
  return at + step_ * count;
}

void VoiceRun::add_samples(uint32_t at, uint8_t* out, uint32_t count) const {
  const int8_t* row = kVolumeTable[volume_].data();
  for (uint32_t i = 0; i < count; ++i, at += step_) {
    out[i] = static_cast<uint8_t>(out[i] + row[base_[at >> 16]]);
  }
}

#ifdef VX_RUN_SSSE3
namespace {

#define VX_SSSE3 __attribute__((target("ssse3")))

// `chunks` chunks of 16 samples added to `out`, the last of them only its first `last`
// samples when `last` is not 0 (the others add 0). The bytes are picked by byte shuffles
// from the 16 x kLoads bytes at the chunk's first position and scaled as the volume table
// does: floor(b x v / 256), the high half of (b << 8) x v.
template <int kLoads>
VX_SSSE3 void add_chunks(const uint8_t* base, uint32_t at, uint32_t step, uint8_t volume_byte,
                         const uint8_t* offsets_bytes, const uint16_t* low, uint8_t* out,
                         uint32_t chunks, uint32_t last) {
  // 16 bytes from kFirstOf + 16 - n: n bytes FFh, then 0.
  alignas(16) static constexpr uint8_t kFirstOf[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF};
  const __m128i offsets = _mm_load_si128(reinterpret_cast<const __m128i*>(offsets_bytes));
  const __m128i low0 = _mm_load_si128(reinterpret_cast<const __m128i*>(low));
  const __m128i low1 = _mm_load_si128(reinterpret_cast<const __m128i*>(low + 8));
  const __m128i volume = _mm_set1_epi16(volume_byte);
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_set1_epi8(0x70);
  const uint32_t chunk_step = step * kVectorChunk;
  for (uint32_t c = 0; c < chunks; ++c, at += chunk_step) {
    const uint8_t* from = base + (at >> 16);
    // lo16(i x S) > 65,535 - F, unsigned, as a signed compare of both sides flipped.
    const __m128i threshold = _mm_set1_epi16(static_cast<int16_t>(0x7FFF - (at & 0xFFFF)));
    const __m128i carry =
        _mm_packs_epi16(_mm_cmpgt_epi16(low0, threshold), _mm_cmpgt_epi16(low1, threshold));
    const __m128i index = _mm_sub_epi8(offsets, carry);  // a carry is -1
    __m128i bytes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
                                     kLoads == 1 ? index : _mm_adds_epu8(index, keep));
    for (int q = 1; q < kLoads; ++q) {
      // Indexes 16q to 16q + 15 from the q-th 16 bytes: any other index, moved below 0 or
      // past 15, gets its top bit set, for which a shuffle gives 0.
      const __m128i moved =
          _mm_adds_epu8(_mm_sub_epi8(index, _mm_set1_epi8(static_cast<char>(16 * q))), keep);
      bytes = _mm_or_si128(
          bytes, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * q)),
                                  moved));
    }
    __m128i scaled = _mm_packs_epi16(_mm_mulhi_epi16(_mm_unpacklo_epi8(zero, bytes), volume),
                                     _mm_mulhi_epi16(_mm_unpackhi_epi8(zero, bytes), volume));
    if (last != 0 && c + 1 == chunks) {
      scaled = _mm_and_si128(
          scaled, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstOf + 16 - last)));
    }
    __m128i* to = reinterpret_cast<__m128i*>(out + size_t{c} * kVectorChunk);
    _mm_storeu_si128(to, _mm_add_epi8(_mm_loadu_si128(to), scaled));
  }
}

using AddChunks = void (*)(const uint8_t*, uint32_t, uint32_t, uint8_t, const uint8_t*,
                           const uint16_t*, uint8_t*, uint32_t, uint32_t);
constexpr AddChunks kAddChunks[4] = {add_chunks<1>, add_chunks<2>, add_chunks<3>, add_chunks<4>};

}  // namespace

void VoiceRun::add_vectors(uint32_t at, uint8_t* out, uint32_t count, size_t room) const {
  // A last chunk the run does not fill is made whole: its unused samples read within the
  // slack and add 0 to bytes of the output that lie past the run. Where the output ends
  // before that chunk would, its samples are added one by one.
  uint32_t chunks = count / kVectorChunk;
  uint32_t rest = count % kVectorChunk;
  if (rest != 0 && room >= size_t{chunks + 1} * kVectorChunk) {
    ++chunks;
  } else if (rest != 0) {
    add_samples(at + step_ * kVectorChunk * chunks, out + size_t{chunks} * kVectorChunk, rest);
    rest = 0;
  }
  kAddChunks[loads_ - 1](base_, at, step_, volume_, offsets_, low_, out, chunks, rest);
}
#else
void VoiceRun::add_vectors(uint32_t at, uint8_t* out, uint32_t count, size_t /*room*/) const {
  add_samples(at, out, count);
}
#endif

}  // namespace music::driver
