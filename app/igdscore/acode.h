// Item names of the attribute tables that igdsimport writes beside a coverage and igdsexport
// reads back (ACODE, DMRS, STDDB, USER): one set, so the two commands cannot drift apart.
#pragma once

// ACODE: the element's properties, one row per feature.
constexpr char kAcodeLayer[] = "IGDS-LAYER";
constexpr char kAcodeType[] = "IGDS-TYPE";
constexpr char kAcodeLevel[] = "IGDS-LEVEL";
constexpr char kAcodeGgno[] = "IGDS-GGNO";
constexpr char kAcodeClass[] = "IGDS-CLASS";
constexpr char kAcodeProps[] = "IGDS-PROPS";
constexpr char kAcodeColor[] = "IGDS-COLOR";
constexpr char kAcodeStyle[] = "IGDS-STYLE";
constexpr char kAcodeWeight[] = "IGDS-WEIGHT";
constexpr char kAcodeText[] = "IGDS-TEXT";
constexpr char kAcodeFont[] = "IGDS-FONT";
constexpr char kAcodeZvalue[] = "IGDS-ZVALUE";
constexpr char kAcodeCpxid[] = "IGDS-CPXID";
constexpr char kAcodeCpxtype[] = "IGDS-CPXTYPE";
constexpr char kAcodeOffset[] = "IGDS-OFFSET";
constexpr char kAcodeAttptr[] = "IGDS-ATTPTR";

// Linkage tables (DMRS, STDDB, USER).
constexpr char kLinkHeader[] = "HEADER";
constexpr char kLinkEntity[] = "ENTITY";
constexpr char kLinkOccur[] = "OCCUR";
constexpr char kLinkPrimaryId[] = "PRIMARY-ID";
constexpr char kLinkSecondaryId[] = "SECONDARY-ID";
constexpr char kLinkMslink[] = "MSLINK";
constexpr char kLinkLinkId[] = "LINK-ID";
constexpr char kLinkFourWordBlock[] = "FOUR_WDBLK";  // USER: the block of four words as one text
