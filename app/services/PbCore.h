// The program's one binding to the engine. The engine library is loaded from
// the program folder by name at the first call (PBCORE_Setup) and never
// unloaded; every function of the engine's export list is resolved from the
// same X-macro the engine declares them with.
//
// Each export is a member of the same name taking the export's arguments, where
// a QString or std::string argument is copied (Latin-1) into the transfer
// buffer and passed as the PbcoreText:
//
//   int32_t rc = PbCore::Instance().PBCORE_Setup(setupText);
//   QString version = PbCore::Instance().TransferText();
//
// No text is cut on its way: the buffer grows to take a longer input text, and
// an answer that fills the buffer is fetched whole from the engine
// (PBCORE_GetWholeAnswer) before the call returns, never by calling again.
//
// A result of -25 (an exception inside the engine) takes the fatal path from
// here, with the name of the call.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "pbcore.h"

class PbCore {
 public:
  static PbCore& Instance();

  // The room a reading call hands over as blanks. The buffer holds more, and
  // grows for longer texts.
  static constexpr int kCapacity = PBCORE_TEXT_CAPACITY;

  // The engine library's path (the program folder's libpbcore.so by default).
  void SetLibraryPath(const QString& path) { libraryPath_ = path; }
  QString LibraryPath() const;

  // Loads the library and resolves the exports; true when the library is
  // loaded (a missing export answers -30 when it is called).
  bool EnsureLoaded();
  bool IsLoaded() const { return library_ != nullptr; }
  QString LoadError() const { return loadError_; }
  // Names of exports that the loaded library lacks.
  QStringList MissingFunctions() const;

  // The transfer buffer: the text in it (its first `length` characters) and
  // the length of the last exchange. A text is never cut to fit.
  PbcoreText* SetTransferText(const QString& text);
  PbcoreText* SetTransferText(const std::string& text);
  QString TransferText() const;
  std::string TransferTextStd() const;
  int32_t TransferLength() const { return transfer_.length; }
  PbcoreText* Transfer() { return &transfer_; }
  // The room of the buffer now (characters, without the NUL).
  int32_t TransferCapacity() const { return transfer_.capacity; }

  // The result of the last engine call.
  int32_t RetVal() const { return retVal_; }

  // The fatal path for -25: called with the result and the name of the call.
  using FatalHandler = std::function<void(int32_t code, const QString& name)>;
  void SetFatalHandler(FatalHandler handler) { fatal_ = std::move(handler); }

  // Tests: a hook that can answer a call in place of the engine (return a
  // result to skip the call, nullopt to let it through).
  using ResultOverride = std::function<std::optional<int32_t>(const char* name)>;
  void SetResultOverride(ResultOverride hook) { override_ = std::move(hook); }
  // True when the last failing call was answered by that hook: the engine
  // never saw it, so the reason it holds belongs to an earlier call.
  bool LastFailureInjected() const { return lastFailureInjected_; }

  // Told each time a call that may have changed a master system has returned,
  // whatever its result: one that adds, removes, moves, pastes or sets
  // something of a master system, its stations, modules, parameters or tags,
  // a load, and the install or removal of a GSD file (a station is held to its
  // GSD file). The engine announces no change of its own, and every change the
  // program makes passes through here. The listener must not call the engine
  // itself: the caller may still read the answer in the buffer.
  using ChangeListener = std::function<void()>;
  void SetChangeListener(ChangeListener listener) { changed_ = std::move(listener); }
  // Told the same, with the name of the call: the notes of a change are read
  // after it, not after a load or a catalog change, whose windows read their own.
  using ChangedCallListener = std::function<void(const char* call)>;
  void SetChangedCallListener(ChangedCallListener listener) { changedCall_ = std::move(listener); }

  // How a call may change a master system: never, always, or when its
  // argument `argument` (from 0) holds `setting` or `alsoSetting` (the SET of
  // a get-or-set call).
  struct ChangeRule {
    static constexpr int kNever = -2;
    static constexpr int kAlways = -1;
    int argument = kNever;
    int32_t setting = 0;
    int32_t alsoSetting = 0;
  };
  static ChangeRule ChangeRuleOf(const char* name);
  // Whether the call `name` with these arguments may change a master system.
  template <typename... A>
  static bool MayChange(const char* name, const A&... args) {
    const ChangeRule rule = ChangeRuleOf(name);
    if (rule.argument < 0) return rule.argument == ChangeRule::kAlways;
    int position = 0;
    bool sets = false;
    const auto look = [&](const auto& value) {
      using Plain = std::remove_cvref_t<decltype(value)>;
      if constexpr (std::is_integral_v<Plain> || std::is_enum_v<Plain>) {
        if (position == rule.argument)
          sets = static_cast<int64_t>(value) == rule.setting || static_cast<int64_t>(value) == rule.alsoSetting;
      }
      ++position;
    };
    (look(args), ...);
    (void)look;  // a call without arguments looks at none
    return sets;
  }

  // One member per export, with the export's name.
#define PBCORE_BINDING_MEMBER(name, params)                                  \
  template <typename... A>                                                   \
  int32_t name(A&&... args) {                                                \
    return Invoke(#name, &Functions::name, Adapt(std::forward<A>(args))...); \
  }
  PBCORE_FUNCTIONS(PBCORE_BINDING_MEMBER)
#undef PBCORE_BINDING_MEMBER

 public:
  // The program uses the one Instance(); tests may make a binding of their own.
  PbCore();
  PbCore(const PbCore&) = delete;
  PbCore& operator=(const PbCore&) = delete;

 private:
  struct Functions {
#define PBCORE_BINDING_POINTER(name, params) decltype(&::name) name = nullptr;
    PBCORE_FUNCTIONS(PBCORE_BINDING_POINTER)
#undef PBCORE_BINDING_POINTER
  };

  template <typename T>
  decltype(auto) Adapt(T&& value) {
    using Plain = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Plain, QString> || std::is_same_v<Plain, std::string>) {
      return SetTransferText(value);
    } else if constexpr (std::is_convertible_v<T, const char*> && !std::is_same_v<Plain, std::nullptr_t>) {
      return SetTransferText(std::string(value));
    } else {
      return std::forward<T>(value);
    }
  }

  // The function is looked up only after the library is loaded: the first
  // call of a run is the one that loads it.
  template <typename Fn, typename... A>
  int32_t Invoke(const char* name, Fn Functions::*member, A&&... args) {
    int32_t rc;
    bool changing = false;
    std::optional<int32_t> injected = override_ ? override_(name) : std::nullopt;
    if (injected) {
      rc = *injected;
    } else if (!EnsureLoaded()) {
      rc = PBCORE_ERR_LIBRARY_NOT_FOUND;
    } else if (Fn fn = functions_.*member; fn == nullptr) {
      rc = PBCORE_ERR_LIBRARY_FUNCTION;
    } else {
      const bool answersHere = (IsTransfer(args) || ...);
      changing = (changed_ || changedCall_) && MayChange(name, args...);
      rc = fn(std::forward<A>(args)...);
      // A full buffer may hold an answer cut to its room.
      if (answersHere && transfer_.length >= transfer_.capacity) FetchWholeAnswer();
    }
    if (rc < 0) lastFailureInjected_ = injected.has_value();
    rc = Finish(name, rc);
    if (changing && changed_) changed_();
    if (changing && changedCall_) changedCall_(name);
    return rc;
  }

  template <typename T>
  bool IsTransfer(const T& value) const {
    if constexpr (std::is_same_v<std::remove_cvref_t<T>, PbcoreText*>) return value == &transfer_;
    return false;
  }

  // Room for a text of `length` characters and some to spare, so that the
  // answer of a call rarely fills the buffer.
  void MakeRoom(size_t length);
  void FetchWholeAnswer();
  void TakeFatalPath(int32_t rc, const char* name);
  int32_t Finish(const char* name, int32_t rc);

  void* library_ = nullptr;
  QString libraryPath_;
  QString loadError_;
  Functions functions_;
  std::vector<char> buffer_;
  PbcoreText transfer_{};
  int32_t retVal_ = 0;
  bool inFatalPath_ = false;
  FatalHandler fatal_;
  ResultOverride override_;
  bool lastFailureInjected_ = false;
  ChangeListener changed_;
  ChangedCallListener changedCall_;
};
