#include "BBListJudge.h"

#include <cstdio>

#include "BBSchemeCommon.h"

namespace bblist {

int JudgeLists(BadBlockMgr& m, bool block_zero_fails) {
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const int n = BadBlockMgr::SocketNumChange(s + 1);
    char msg[96];
    msg[0] = '\0';
    if (m.m_bb_listed[s] > m.m_blk_bad_max) {
      std::snprintf(msg, sizeof msg, "To many bad blocks on Skt%d, need:%d blocks", n, (int)(m.m_bb_listed[s] + 1));
      m.m_bb_listed[s] = m.m_blk_bad_max;
    } else {
      for (u32 i = 0; i < m.m_bb_listed[s]; ++i) {
        const u32 b = m.m_bb_list[s][i].dwBlock;
        if (b == 0) {
          if (!block_zero_fails) continue;
          std::snprintf(msg, sizeof msg, "Block 0 is bad on Skt%d", n);
          break;
        }
        if (b >= m.m_req_good_start && b - m.m_req_good_start < m.m_req_good_blocks) {
          std::snprintf(msg, sizeof msg, "Bad block in Required good block area on Skt%d", n);
          break;
        }
      }
    }
    if (msg[0] && !bbcommon::FailSocket(m, msg, s, 0, 1)) result = 1;
  }
  return result;
}

}  // namespace bblist
