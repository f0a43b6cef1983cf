#include "BBSocketPages.h"

bool BBSocketPages::Allocate(FlashProgAPI* api, u32 bytes) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_page[s]) continue;
    m_page[s] = api ? static_cast<u8*>(api->MemAlloc(bytes)) : nullptr;
    if (!m_page[s]) return false;
  }
  return true;
}

void BBSocketPages::Release(FlashProgAPI* api) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_page[s] && api) api->MemFree(m_page[s]);
    m_page[s] = nullptr;
  }
}

void BBSocketPages::Fill(u8 value, u32 bytes) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_page[s]) std::memset(m_page[s], value, bytes);
}
