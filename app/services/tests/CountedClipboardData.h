// Clipboard data that counts how it is asked: for a text (each read of its
// text asks one or more formats) and for what it holds, which the toolkit's
// own paste asks before it takes anything. A paste that reads the text once
// and never asks what the data holds took the program's paste road.
#pragma once

#include <QMimeData>
#include <QStringList>

#include <memory>

namespace counted_clipboard {

struct Reads {
  int textAsks = 0;
  int formatAsks = 0;
};
inline Reads reads;

class CountedData : public QMimeData {
 public:
  QStringList formats() const override {
    ++reads.formatAsks;
    return QMimeData::formats();
  }
  bool hasFormat(const QString& type) const override {
    ++reads.formatAsks;
    return QMimeData::hasFormat(type);
  }

 protected:
  QVariant retrieveData(const QString& type, QMetaType preferred) const override {
    if (type.startsWith(QLatin1String("text/"))) ++reads.textAsks;
    return QMimeData::retrieveData(type, preferred);
  }
};

enum class Clip { Empty, NoText, Text };

// Data as the clipboard or a drop holds it; nullptr for an empty clipboard.
inline CountedData* MakeData(Clip clip, const QString& text) {
  if (clip == Clip::Empty) return nullptr;
  auto* data = new CountedData;
  if (clip == Clip::NoText)
    data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n", 6));
  else
    data->setText(text);
  return data;
}

// The asks one read of the text of such data makes, as the toolkit reads it.
inline int AsksOfOneRead(Clip clip) {
  const std::unique_ptr<CountedData> data(MakeData(clip, QStringLiteral("x")));
  if (data == nullptr) return 0;
  const Reads before = reads;
  (void)data->text();
  return reads.textAsks - before.textAsks;
}

}  // namespace counted_clipboard
