// The catalog's text rules that stand apart from the tree control: which
// directory entries count as GSD files, the node tags and the texts that a
// drag or a command hands to a bus view, the device-name cut, the folder
// label and the panel's width rules.
#pragma once

#include <QString>
#include <QStringList>

// Tags of the catalog's nodes; fields are separated by "@".
inline const QString kTagRoot = QStringLiteral("Root");
inline const QString kTagDevice = QStringLiteral("Device");
inline const QString kTagMaster = QStringLiteral("Master");
inline const QString kTagModule = QStringLiteral("Module");
// The only child of a device node until it is first expanded.
inline const QString kPlaceholderText = QStringLiteral("Dummy");

// A file name counts as a GSD file when its first ".gs" (any letter case) is
// followed by at most four characters counted from its ".".
bool PassesGsdNameRule(const QString& fileName);

// A name taken from a GSD file, a project or a node tag that is used as a
// file name inside one folder: a plain base name, no folder part, not "." or
// "..". Anything else would reach outside the folder.
bool IsPlainBaseName(const QString& name);

// The fields of a tag; an empty tag has none.
QStringList SplitTag(const QString& tag);

// The device name of a slave node's text: the text before the character in
// front of its first "(", when that "(" stands at position 2 or later;
// otherwise the whole text. A name that this cut would leave empty stays
// whole, since a slave without a name cannot be told apart on the bus view.
QString DeviceNameRule(const QString& text);

// What a drag of a node carries.
struct CatalogDragData {
  // False: the drag's data is cleared and carries no text (nodes without tag).
  bool hasText = false;
  QString text;
  // 1 copy, 0 none; -1 leaves the effects the tree proposed.
  int allowedEffect = -1;
};
CatalogDragData DragDataFor(const QString& tag, const QString& nodeText);

// The catalog path of the engine as fields: family, vendor, model. The count
// leaves out one trailing empty field.
struct CatalogPath {
  QStringList fields;
  int count = 0;
  int family = 0;
};
CatalogPath ParseCatalogPath(const QString& path);

// Picture, selected picture and expanded picture (0: none, -1: unchanged) of
// a device node of a main slave family.
struct DevicePictures {
  int image = -1;
  int selected = -1;
  int expanded = -1;
};
DevicePictures DevicePicturesForFamily(int family);

// The panel's widths in twips.
inline constexpr int kPanelCollapsedTwips = 500;
inline constexpr int kPanelExpandedTwips = 3840;
inline constexpr int kPanelRightGapTwips = 1000;
// The collapse handle: its size, and its left in a collapsed and an expanded
// panel (after a drag it sits at the panel's inner right edge).
inline constexpr int kHandleSizeTwips = 255;
inline constexpr int kHandleCollapsedLeftTwips = 100;
inline constexpr int kHandleExpandedLeftTwips = 3480;
// The tree's left offset in the panel, and how much narrower than the
// panel's inner width it is.
inline constexpr int kTreeLeftTwips = 100;
inline constexpr int kTreeNarrowerTwips = 160;
// The new width of the panel when the splitter is dragged by x twips, and
// whether the handle then shows the collapsed mark.
struct SplitterResult {
  int width = 0;
  bool collapsed = false;
};
SplitterResult SplitterDragWidth(int panelWidth, int x, int mainWidth);

// The folder of a new folder below a parent in the directory dialog.
QString NewFolderPath(const QString& parent, const QString& name);
