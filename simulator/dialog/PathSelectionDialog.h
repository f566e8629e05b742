// The simulated router's own dialog for choosing the path to a master module,
// as the maker's router shows it: every configured path with its name and
// kind, the current one selected, OK and Cancel.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class QDialogButtonBox;
class QTreeWidget;

struct OfferedPath {
  int32_t id = 0;
  uint32_t type = 0;  // 1 serial, 2 driver
  QString name;
};

class PathSelectionDialog : public QDialog {
 public:
  PathSelectionDialog(const std::vector<OfferedPath>& paths, int32_t preselected, QWidget* parent = nullptr);

  // The identifier of the selected path; none when no row is selected.
  std::optional<int32_t> ChosenId() const;

 private:
  void UpdateOk();

  QTreeWidget* pathList_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};
