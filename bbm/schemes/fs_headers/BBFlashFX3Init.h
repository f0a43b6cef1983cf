// Set-up steps the FlashFX 3.0 schemes with a reserve of 24 blocks in 1024
// take alike.
#pragma once
#include "BBFlashFX3Mgr.h"

namespace ffx3 {

// m_blk_bad_max = 24 blocks in 1024, the base set-up, then no block listed.
void InitBegin(BBFlashFX3Mgr& m);

// Selects the two map blocks after the user blocks for programming.
void MapBlocksSelect(BBFlashFX3Mgr& m);

// Posts "Max user data size = %d bytes": the words of a page (spare words too
// when they are programmed) over the user blocks.
void PostUserDataSize(const BBFlashFX3Mgr& m);

// Once the user blocks are set: the map blocks selected, the special mark
// table from `table_new` where the scheme asks for one and has none yet (null
// from it: nothing more), then the user data size line.
template <class TableNew>
void InitEnd(BBFlashFX3Mgr& m, u16*& table, TableNew table_new) {
  MapBlocksSelect(m);
  if (!table && m.HasSpecialBBmark()) {
    table = table_new();
    if (!table) return;
  }
  PostUserDataSize(m);
}

}  // namespace ffx3
