// Cut, copy and paste of slave stations, within one bus view and between the
// bus views of different master systems.
//
// The engine holds one clipboard slave. The bus views hold the mark: the
// picture index of the copied or cut station (CutCopySlaveIndex) and whether
// it was cut (CutNodeGlyph). Copy and Cut clear the marks of every other bus
// view, so at most one view holds a mark; Paste looks for it in the named bus
// views, the most recently opened first.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "project/CutStationSeam.h"

class BusViewForm;
class BusViewHost;
struct BusViewParts;
struct StationPicture;

class StationClipboard {
 public:
  StationClipboard(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // Copy and Cut act on the station of picture `index`: the selected one
  // (the popup's and the keys' commands) or a row's station in the station
  // list, which leaves the selection where it is. Paste puts the marked
  // station at the selected slave's address.
  void Copy(int16_t index);
  void Cut(int16_t index);
  void Paste();
  // Adds the engine's clipboard slave to the view's master system at
  // `Address`, an address the user picked (or, when that is taken in this
  // master system, at the nearest address free on the bus), and builds its
  // picture at PastePosX/PastePosY, its bus line and its station-list row. 0 when the station was added, 1 when not
  // (the view is then unchanged). The caller counts the slave in NumberOfSlaves before the call and takes it back on 1.
  int16_t CopySlaveToBusView(int16_t Address);

  // After the station list has pasted the clipboard slave: the hidden
  // picture of a cut station goes, as after Paste.
  void ForgetPastedCutSource();

  // A cut station stays the user's until a paste of it succeeds: a cut or
  // copy that would take the clipboard for another station, or a save or
  // close that asks for it, first puts the cut station back where it was
  // (into its own master system at its own address, its picture shown
  // again). True when nothing cut is pending any more; false (the user has
  // been told) when the engine did not take it back: it then stays cut, on
  // the clipboard.
  static bool PutBackPendingCut();

  // Runs a paste of what the clipboard holds (`paste` answers whether it
  // took place). A cut station that the paste does not take goes back where
  // it was, and one message says why the paste was refused and where the
  // station stands now; it stays on the clipboard, so that the next paste
  // where it can stand moves it (it is cut again first).
  static bool PasteKeepingCut(const std::function<bool()>& paste);

  // The cut station that waits for its Paste, as the project's save, close
  // and exit name it; nullopt when none.
  static std::optional<WaitingCutStation> WaitingCut();

  // The named bus views, the most recently opened first.
  static QList<BusViewForm*> CountedViews();

  // This view's mark, as the other views' commands read and clear it: the
  // picture index of the station copied or cut here (0 for none).
  int16_t Mark() const;
  void ClearMark();
  // The name of the station marked here, empty for none.
  QString MarkedName() const;

 private:
  // Makes the slave on picture `index` the engine's current slave; false
  // (the user has been told) when the engine did not take it.
  bool MakeCurrent(int16_t index);
  // The paste at `requested` or, where a station of this master system (or
  // with `chosen` false any station of the bus) holds it, at the nearest
  // address free on the bus; `chosen` is an address the user picked, which
  // another master system's station holding it refuses (the user is told
  // which). 0 when the station was added, 1 when not.
  int16_t PasteAt(int32_t requested, bool chosen);
  // The address the paste takes (above); nullopt when there is none (the
  // user has been told).
  std::optional<int32_t> PasteAddress(int32_t requested, bool chosen);
  // The paste itself and the engine's refusals; the final address, or -1
  // when nothing was added.
  int32_t PasteIntoEngine(int32_t address);
  // The station lacks the bus's rate: with the user's consent the master
  // takes one the station supports; a paste refused even so leaves the
  // project as it was before the question.
  int32_t PasteAfterChangingBaudRate(int32_t address, const QString& proposedRate);
  // The paste refused by the engine for the station itself (its rules, its
  // GSD file, the memory it needs): says which station, where, and why.
  void PasteRefused(int32_t rc, int32_t address);
  QString PasteRefusalText(int32_t rc, int32_t address);
  // Why a paste refused for want of memory (rc) fails in this view when its
  // master's master module's GSD file is not named or not installed, with
  // the mend; empty otherwise.
  QString MasterFileMissingText(int32_t rc) const;
  // The paste of the station marked in any view at the selected station's
  // address; true when it took place.
  bool PasteMarked();
  // Puts the station cut in this view back (see PutBackPendingCut); with
  // `staysOnClipboard` the mark stays on it, as put back (CutPutBack).
  bool PutBack(bool staysOnClipboard = false);
  // After a refused paste of the station cut here: puts it back and says in
  // one message why (`told`, what the paste's steps said) and where it
  // stands now.
  void PutBackRefused(const QStringList& told);
  // Cuts the station put back after a refused paste again, for the next
  // paste; false (the user has been told) when the engine refused the cut.
  bool CutAgain();
  // The texts of the engine's current slave that its picture and row show.
  struct SlaveTexts {
    QString gsdFile;
    QString pictureFile;
    QString name;
    QString vendor;
    QString comment;
  };
  std::optional<SlaveTexts> CurrentSlaveTexts();
  // Builds the station of the slave that the engine has just pasted.
  void BuildPastedStation(int32_t address);
  // The pasted station's drop line below its picture; the bus line grows
  // to reach it while icons are arranged.
  void LayPastedDropLine(int index, int32_t address, const StationPicture& picture);
  // The station marked in this view as another view's paste takes it: its
  // picture index, and whether it was cut; nullopt when a copied station has
  // been deleted since.
  struct Marked {
    int16_t index;
    bool cut;
  };
  std::optional<Marked> MarkedStation() const;
  // Removes the hidden picture of the station cut in this view once it has
  // been pasted (here or in another view).
  void RemoveCutSource();

  // Where a station stands: its station address and, per module with data,
  // its slot, name and first input and output address (-1 for none).
  struct Place {
    int32_t address = -1;
    struct Module {
      int32_t slot = 0;
      QString name;
      int32_t input = -1;
      int32_t inputs = 0;
      int32_t output = -1;
      int32_t outputs = 0;
    };
    QList<Module> modules;
  };
  // The place of the slave at `address` of `pbNo`, which becomes the
  // engine's current slave; nullopt when the engine cannot say.
  static std::optional<Place> ReadPlace(int32_t pbNo, int32_t address);
  // After the cut station `station` was pasted at `address` of this view:
  // tells the user which of its addresses differ from where it was cut.
  void TellMovedAddresses(const Place& before, int32_t address, const QString& station);

  BusViewParts& view_;
  BusViewHost& host_;
  // The place of the station cut in this view, as it was cut.
  std::optional<Place> cutPlace_;
};
