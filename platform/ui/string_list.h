// A list of strings that sends OnChange after every change of its contents.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/object.h"

namespace quellar::ui {

class TStringList : public TObject {
 public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> items) : items_(items) {}
  TStringList(const TStringList& other) : TObject(), items_(other.items_) {}
  TStringList& operator=(const TStringList& other) {
    Assign(other);
    return *this;
  }

  int Count() const { return static_cast<int>(items_.size()); }
  // An index out of range reads as an empty string.
  const std::string& operator[](int i) const;
  const std::vector<std::string>& Items() const { return items_; }

  void Add(const std::string& s);
  void Insert(int index, const std::string& s);  // index clamped to 0 .. Count()
  void Delete(int index);                        // out of range: nothing
  void Put(int index, const std::string& s);     // out of range: nothing
  void Clear();
  void Assign(const TStringList& other);
  void Assign(std::initializer_list<std::string> items);

  // Groups several edits into one notice, sent at the outermost EndUpdate.
  void BeginUpdate() { ++updating_; }
  void EndUpdate();

  TNotifyEvent OnChange;

 private:
  void Changed();

  std::vector<std::string> items_;
  int updating_ = 0;
  bool pending_ = false;
};

}  // namespace quellar::ui
