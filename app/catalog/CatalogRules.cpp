/*
 * Decides names, tags, paths and widths for the catalog from the arguments alone, keeping no state
 * between calls. Tags and catalog paths are both split at "@", and DragDataFor builds its text
 * from the split tag and the node's text. Unusable input gets a fallback value instead of an
 * error.
 */
#include "catalog/CatalogRules.h"

#include <cmath>

#include "services/Conversions.h"

bool PassesGsdNameRule(const QString& fileName) {
  const qsizetype at = fileName.toLower().indexOf(QLatin1String(".gs"));
  if (at < 0) return false;
  // Length minus the 1-based position of the ".".
  return fileName.size() - (at + 1) <= 4;
}

bool IsPlainBaseName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QStringList SplitTag(const QString& tag) {
  if (tag.isEmpty()) return {};
  return tag.split(QLatin1Char('@'));
}

QString DeviceNameRule(const QString& text) {
  // p is 1-based: 0 means no bracket, 1 a leading one. The cut also drops the character before the
  // bracket: "Drive (V1)" has p 7 and gives "Drive".
  const qsizetype p = text.indexOf(QLatin1Char('(')) + 1;
  if (p < 2) return text;
  const QString name = text.left(p - 2);
  return name.isEmpty() ? text : name;
}

CatalogDragData DragDataFor(const QString& tag, const QString& nodeText) {
  CatalogDragData data;
  if (tag.isEmpty()) return data;
  const QStringList fields = SplitTag(tag);
  data.hasText = true;
  if (fields.size() == 3) {
    if (fields[0] == kTagModule) {
      data.text = tag + QLatin1Char('@') + nodeText;
      data.allowedEffect = 1;
    } else if (fields[0] == kTagMaster) {
      data.text = tag;
      data.allowedEffect = 1;
    } else {
      data.allowedEffect = 0;
    }
  } else if (fields[0] == kTagDevice) {
    data.text = tag + QLatin1Char('@') + DeviceNameRule(nodeText);
    data.allowedEffect = 1;
  } else {
    data.allowedEffect = 0;
  }
  return data;
}

CatalogPath ParseCatalogPath(const QString& path) {
  CatalogPath result;
  if (path.isEmpty()) return result;
  result.fields = path.split(QLatin1Char('@'));
  result.count = static_cast<int>(result.fields.size());
  // A closing "@" leaves an empty last field that stays in the list uncounted: "5@A@" gives three
  // fields, count 2.
  if (result.fields.back().isEmpty()) --result.count;
  const double family = RoundHalfEven(LeadingNumber(result.fields.front()));
  // The range is checked before the cast, as converting a double that int cannot hold is
  // undefined.
  result.family = std::isfinite(family) && std::fabs(family) < 1e9 ? static_cast<int>(family) : 256;
  return result;
}

DevicePictures DevicePicturesForFamily(int family) {
  // Family 0 gives 11, 12, 11 and family 12 gives 35, 36, 35; 13 and negative values get the
  // struct's defaults.
  if (family >= 0 && family <= 12) return {11 + 2 * family, 12 + 2 * family, 11 + 2 * family};
  if (family >= 14) return {3, 4, 3};
  return {};
}

SplitterResult SplitterDragWidth(int panelWidth, int x, int mainWidth) {
  const int target = panelWidth + x;
  // Only a target below the collapsed width reports a collapse, on which the panel turns its
  // handle to ">>".
  if (target < kPanelCollapsedTwips) return {kPanelCollapsedTwips, true};
  if (mainWidth - kPanelRightGapTwips > target) return {target, false};
  return {mainWidth - kPanelRightGapTwips, false};
}

QString NewFolderPath(const QString& parent, const QString& name) {
  if (parent.endsWith(QLatin1Char('/'))) return parent + name;
  return parent + QLatin1Char('/') + name;
}
