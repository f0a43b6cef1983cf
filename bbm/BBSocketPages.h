// Four host-memory page buffers, one per socket, for schemes that write a page of
// their own on each socket: each buffer starts as the image page (or all 0xFF),
// is patched for its socket, gets its codes recomputed and is handed out in
// DATA_MODE_PER_SOCKET.
#pragma once
#include <cstring>

#include "BadBlockMgr.h"

class BBSocketPages {
 public:
  BBSocketPages() : m_page() {}

  u8*& operator[](int s) { return m_page[s]; }
  u8* operator[](int s) const { return m_page[s]; }

  // Takes `bytes` of host memory for every socket still without a buffer;
  // false when the host refuses one (the buffers granted are kept).
  bool Allocate(FlashProgAPI* api, u32 bytes);
  // Gives every buffer back to the host.
  void Release(FlashProgAPI* api);
  // Fills every buffer with `value`.
  void Fill(u8 value, u32 bytes);

  // Starts each socket's page as a copy of `src` (all 0xFF when `src` is null),
  // lets `patch(s, page)` change it, sets the mode to DATA_MODE_PER_SOCKET and
  // hands the four pages out.
  template <class Patch>
  void Serve(const u8* src, u32 bytes, BadBlockMgr::DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM], Patch patch) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* page = m_page[s];
      if (src)
        std::memcpy(page, src, bytes);
      else
        std::memset(page, 0xFF, bytes);
      patch(s, page);
      page_p[s] = page;
    }
    mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
  }

 private:
  u8* m_page[MAX_SOCKET_NUM];
};
