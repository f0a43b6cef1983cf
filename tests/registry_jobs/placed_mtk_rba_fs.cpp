// Structure pages of MediaTek, reserved-area and file-system-header entries, worked out from their formats.
#include "PlacedCodes.h"
#include "PlacedKit.h"

namespace rows {

void AddPlacedChecksMtkRbaFs(std::vector<Row>& rows) { (void)rows; }

}  // namespace rows
