// Entries that need their family's settings.
#include "RowSettings.h"

namespace rows {

std::vector<Row> FamilyRows() {
  std::vector<Row> r;
  r.push_back(Row{0x1a, "Qualcomm Multiple Partition style", Qmp(), {}});
  r.push_back(Row{0x1c, "Samsung GBBM2_UPCB", Plus(Gbbm2(), {{"LPCB location in image file", 0}}), {}});
  r.push_back(Row{0x21, "Samsung GBBM2", Gbbm2(), {}});
  r.push_back(Row{0x33, "Voicemate2", {}, {}});  // TODO 553 Device geometry not supported by the Voicemate2 layout.
  r.push_back(Row{0x3c, "Skip with Specail Bad Block Mark", {}, {}});  // TODO 553 Missing parameter: Bad Block Marker Offset
  r.push_back(Row{0x41, "Voicemate2", {}, {}});  // TODO 553 Missing parameter: Voicemate2 - language cnt
  r.push_back(Row{0x42, "Skip with Partition style", Smp(), {}});
  r.push_back(Row{0x4b, "BBM ZIMG", Qmp(), {}});
  r.push_back(Row{0x4d, "Samsung GBBM2.2 For PIA File", Plus(Gbbm2(), {{"Partition Table Format start size", 0}}), {}, 8, DefaultBad(), 0, kNone, nullptr, "a partition entry not set raises 553 to the host although it only ends the list"});
  r.push_back(Row{0x56, "BroadCom XOR Remapping", Qmp(), {}});
  r.push_back(Row{0x58, "Skip_Inventec", {}, {}});  // TODO 553 Only Large page devices supportted by this BBM now
  r.push_back(Row{0x5d, "Palm MultiPartition", {}, {}});  // TODO 553 Missed Special Feature 'PMP: BootCode Parition MaxBB'
  r.push_back(Row{0x5e, "Skip with Required Good Blocks", {}, {}});  // TODO 553 Only Large page devices supportted by this BBM now
  r.push_back(Row{0x5f, "GBBM v2.2 for SMD Image Format", {}, {}});  // TODO 553 Missing parameter: NumOfPartEntry
  r.push_back(Row{0x63, "MTK File Trans format", {}, {}});  // TODO 553 Missing parameter: MTK Partition 1 Start
  r.push_back(Row{0x69, "Marvell File System", Qmp(), {}});
  r.push_back(Row{0x6b, "Skip Bad Blocks within PrivateArea", {}, {}});  // TODO 553 Only Large page devices supportted by this BBM now
  r.push_back(Row{0x6c, "Monahans BBM", Monahans(), {}});
  r.push_back(Row{0x6f, "Samsung PocketMory Filesystem", {}, {}});  // TODO 553 Missing parameter: PocketMory 1 Start
  r.push_back(Row{0x70, "AMAX GBBM v2.2", {}, {}});  // TODO 553 Missing parameter: NumOfPartEntry
  r.push_back(Row{0x72, "X-Loader Skip", Qmp(), {}});
  r.push_back(Row{0x73, "Qualcomm Multiple Partition v2.1", Qmp21(), {}});
  r.push_back(Row{0x74, "Generic Multiple Partition", Qmp(), {}});
  r.push_back(Row{0x75, "L5000 Multiple Partition style", Smp(), {}});
  r.push_back(Row{0x78, "Skip with Partition style", Smp(), {}});
  r.push_back(Row{0x7f, "PAN No Map style", {}, {}});  // TODO 40 Device with these parameters is not found in table
  r.push_back(Row{0x81, "NFC MPF", Qmp(), {}});
  r.push_back(Row{0x86, "Skip_MX31", {}, {}});  // TODO 40
  r.push_back(Row{0x88, "Infinion Multiple Partitions style", {}, {}});  // TODO 553 Missing parameter: IMP Partition 1 Start
  r.push_back(Row{0x94, "WSP NAND Training", {}, {}});  // TODO 553 Missing parameter: Bad Block Table Size
  r.push_back(Row{0x95, "Skip with Partition style", Smp(), {}});
  r.push_back(Row{0x96, "Magellan Navigation large blocks", {}, {}});  // TODO 553 Current only support 8 bit device.
  r.push_back(Row{0x99, "Multiple Parition Skip for MLC", Qmp(), {}});
  r.push_back(Row{0x9a, "Humax Multiple Partition style", Qmp(), {}});
  r.push_back(Row{0x9d, "MTK NAND FDM 4.5", {}, {}});  // TODO 553 Missing parameter: MTK Partition 1 Start
  r.push_back(Row{0xa0, "Multi-Partition w NFC an BBT", Qmp(), {}});
  r.push_back(Row{0xa3, "ADI With HiFFS System", {}, {}});  // TODO 553 Missing parameter: HiFFS Version
  r.push_back(Row{0xa7, "Harman Multiple Partition V2.1", Qmp(), {}});
  r.push_back(Row{0xa9, "PAN No Map Config style", {}, {}});  // TODO 40 Device with these parameters is not found in table
  r.push_back(Row{0xac, "XSR with ADI solution", Plus(Gbbm2(), {{"BootCode SizeBlock", 4}, {"Partition Table Format start size", 0}}), {}, 8, DefaultBad(), 0, kNone, nullptr, "a partition entry not set raises 553 to the host although it only ends the list"});
  r.push_back(Row{0xad, "Generic MPF NFC_IMX_ECC & BBT", Qmp(), {}});
  r.push_back(Row{0xb1, "Skip_MX51", {}, {}});  // TODO 40
  r.push_back(Row{0xb2, "MTK WCT/SE2/CS5 Style", {}, {}});  // TODO 553 Image Error: Number of Partitions set to 0.
  r.push_back(Row{0xb6, "NComputing L300 0.4", Qmp21(), {}});
  r.push_back(Row{0xb7, "Skip in Partitions with Table", {}, {}});  // TODO 553 Page layout not supported: 4096 main bytes and 16 spare bytes per
  r.push_back(Row{0xb8, "Multiple Partition Uboot", Qmp(), {}});
  r.push_back(Row{0xb9, "MTK WCT/SE2/CS5 Style V306", {}, {}});  // TODO 553 Image Error: Number of Partitions set to 0.
  r.push_back(Row{0xbe, "Harman Multiple Partition style", Qmp(), {}});
  r.push_back(Row{0xc5, "Skip_iMX51_2Kpage", Smp(), {}});
  r.push_back(Row{0xc9, "Monahans with AtmelECC", Monahans(), {}});
  r.push_back(Row{0xd7, "Skip with Partition V21 style", Smp(), {}});
  r.push_back(Row{0xd9, "Qualcomm Multiple Partition style", Qmp(), {}});
  r.push_back(Row{0xdb, "QMP with Special BB Mark", Qmp(), {}});
  r.push_back(Row{0xdc, "Generic MPF NFC BBT ECC", Qmp(), {}});
  r.push_back(Row{0xdd, "Harman Multiple Partition V2 style", Qmp(), {}});
  r.push_back(Row{0xde, "Lexmark RBA style", {}, {}});  // TODO 553 Missed Special Feature 'Lex: Manufactory ID'
  r.push_back(Row{0xe1, "Boot Rom", {}, {}});  // TODO 553 Missed Special Feature 'RBA area: Number of blocks'
  r.push_back(Row{0xe3, "Skip_SG_BBT", {}, {}});  // TODO 553 Not supported NAND GEOMETRY
  r.push_back(Row{0xe6, "Monahans with InternalECC", Monahans(), {}});
  r.push_back(Row{0xe7, "QMP with BRCM ECC", Qmp(), {}});
  r.push_back(Row{0xe8, "MTK WCT/SE2/CS5 Style V310", {}, {}});  // TODO 553 IM File is not supported
  r.push_back(Row{0xe9, "Monahans with InternalECC V2", Monahans(), {}});
  r.push_back(Row{0xea, "MPF MECC", Qmp(), {}});
  r.push_back(Row{0xec, "Monahans_FX41_MIX", Monahans(), {}});
  r.push_back(Row{0xed, "Skip MPF BTSS", Qmp(), {}});
  r.push_back(Row{0xf4, "Skip_SG_BBT_MPF", {}, {}});  // TODO 553 Not supported NAND GEOMETRY
  r.push_back(Row{0xf8, "Monahans with BCH ECC", Monahans(), {}});
  r.push_back(Row{0xfa, "HUMAX UBI Style", {}, {}});  // TODO 552 Image Error: too many partitions.
  r.push_back(Row{0xfc, "Generic MPF NFC IMX25 BBT", Qmp(), {}});
  r.push_back(Row{0x100, "Harman Multiple Partition V3 Qoros", Qmp(), {}});
  r.push_back(Row{0x101, "MPF IECC", Qmp(), {}});
  r.push_back(Row{0x103, "Skip with mixed ECC", Qmp(), {}});
  r.push_back(Row{0x104, "H4XX UBIFS Style", {}, {}});  // TODO 552 Image Error: too many partitions.
  r.push_back(Row{0x105, "Skip ECC BL", Qmp(), {}});
  r.push_back(Row{0x106, "Samsung GBBM2 XSR", Plus(Gbbm2(), {{"Partition Table Format start size", 0}}), {}, 8, DefaultBad(), 0, kNone, nullptr, "a partition entry not set raises 553 to the host although it only ends the list"});
  r.push_back(Row{0x107, "Datalight FlashFX Tera", {}, {}});  // TODO 545 <<ECC store from>> missed, check Database !!!
  r.push_back(Row{0x109, "BBM_Visteon", Qmp(), {}});
  r.push_back(Row{0x10a, "QMP v2.1 Enhance", Qmp21(), {}});
  r.push_back(Row{0x10b, "Skip Avaya", {}, {}});  // TODO 40
  r.push_back(Row{0x10d, "Skip SNS", {}, {}});  // TODO 553 Missing parameter: SNS Partition 1 Start
  r.push_back(Row{0x10e, "Generic MPF IMX27 BBT", Qmp(), {}});
  r.push_back(Row{0x110, "Skip SG BBT MPF V2", {}, {}});  // TODO 553 Not supported NAND GEOMETRY
  r.push_back(Row{0x113, "RBALGE25", {}, {}});  // TODO 553 RBA area exceeds device size.
  r.push_back(Row{0x114, "BBM_Visteon_UBI", Qmp(), {}});
  r.push_back(Row{0x117, "Qualcomm V2.1 FlashFXPro 4", Qmp21(), {}});
  r.push_back(Row{0x118, "RBALGE22", {}, {}});  // TODO 553 RBA area exceeds device size.
  r.push_back(Row{0x119, "Generic MPF NFC IMX28 BBT", Qmp(), {}});
  r.push_back(Row{0x11a, "UBIFS Multiple Partition Style", {}, {}});  // TODO 552 Image Error: too many partitions.
  r.push_back(Row{0x11b, "Marvell Multiple Partition style", {}, {}});  // TODO 553 Missing parameter: MMP Partition 1 Start
  r.push_back(Row{0x11c, "MPF - Davinci", Qmp(), {}});
  r.push_back(Row{0x11e, "BBM_Reserve_BBT", Monahans(), {}});
  r.push_back(Row{0x11f, "BBM Mixed MM2012", {}, {}});  // TODO 553 Missing parameter: MM2012 Partition 1 Attribute
  r.push_back(Row{0x121, "Generic MPF NFC BBT ECC", Qmp(), {}});
  r.push_back(Row{0x122, "Skip MTK8636", {}, {}});  // TODO 553 Current only support 8 bit device.
  r.push_back(Row{0x123, "Generic MPF NFC BBT ECC", Qmp(), {}});
  r.push_back(Row{0x124, "Harman Multiple Partition v4", Qmp(), {}});
  r.push_back(Row{0x125, "QMP with Partial OOB Region", Qmp21(), {}});
  r.push_back(Row{0x126, "Harman Multiple Partition v4.1", Qmp(), {}});
  r.push_back(Row{0x127, "Skip With 3ByteSAMECC", Qmp(), {}});
  r.push_back(Row{0x128, "MP with MX6 BCH ECC", Qmp(), {}});
  return r;
}

}  // namespace rows
