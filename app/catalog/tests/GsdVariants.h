// GSD files made from a shipped demo file with a few keywords changed.
#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include "CatalogFixture.h"

struct GsdVariant {
  QString family;  // Slave_Family value; empty keeps it
  QString vendor;  // empty keeps it
  QString model;   // empty keeps it
  QString bitmap;  // empty keeps it
};

inline QByteArray DemoGsdText(const char* name = "ZEP0B10.GSD") {
  QFile file(DemoGsdFolder() + QLatin1Char('/') + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteGsdVariant(const QString& path, const GsdVariant& v, const char* base = "ZEP0B10.GSD") {
  QString text = QString::fromLatin1(DemoGsdText(base));
  const auto set = [&text](const char* key, const QString& value, bool quoted) {
    if (value.isEmpty()) return;
    const QRegularExpression line(QStringLiteral("(?m)^%1\\s*=.*$").arg(QLatin1String(key)));
    const QString replacement =
        QLatin1String(key) + QStringLiteral(" = ") + (quoted ? QLatin1Char('"') + value + QLatin1Char('"') : value);
    text.replace(line, replacement);
  };
  set("Slave_Family", v.family, false);
  set("Vendor_Name", v.vendor, true);
  set("Model_Name", v.model, true);
  set("Bitmap_Device", v.bitmap, true);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toLatin1());
}
