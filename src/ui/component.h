// TComponent: the base of forms, controls and the non-visual parts of a form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace horalink::ui {

class TApplication;

class TComponent {
 public:
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  virtual ~TComponent();

  // The name the program gives it (Edit2, RadioButton6, N1), also the
  // identity a test driver finds it by.
  const std::string& Name() const { return name_; }
  // The component that owns it (a control's form), or nullptr for a form.
  TComponent* Owner() const { return owner_; }
  TApplication& Application() const { return application_; }

  // The components this one owns, in the order they were made.
  const std::vector<TComponent*>& Components() const { return components_; }
  // The owned component of that name, or nullptr.
  TComponent* FindComponent(std::string_view name) const;

 protected:
  TComponent(TApplication& application, TComponent* owner, std::string name);

 private:
  TApplication& application_;
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
};

}  // namespace horalink::ui
