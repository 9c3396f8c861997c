#pragma once

// The Places dialog: a country of ISO 3166 and its regions or largest cities,
// for the Prefix/Append tab.

#include <array>
#include <span>
#include <string>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "places/places.h"

namespace tamberlo {

class CPlacesDlg : public framework::CDialog {
 public:
  explicit CPlacesDlg(places::PlaceSources sources, framework::CWnd* pParent = nullptr);

  // The chosen places joined by CR LF, once DoModal has returned IDOK.
  const std::string& PlaceText() const { return m_strPlaceText; }

 protected:
  void DoDataExchange(framework::CDataExchange* pDX) override;
  bool OnInitDialog() override;
  // Enter adds, as the default button says.
  void OnOK() override;
  std::span<const framework::MessageMapEntry> GetMessageMap() const override;

  void OnAdd();
  void OnCancelButton();

 private:
  int CountryIndexOf(const std::string& code) const;
  void StoreSettings() const;

  places::PlaceSources m_sources;
  places::Countries m_countries;
  int m_nCountry = -1;
  int m_nKind = 0;  // places::PlaceKind
  std::string m_strPlaceText;
  framework::CComboBox m_comboCountry;
};

// The sources the dialog reads: iso-codes where Debian puts it, the cities
// table beside the program.
places::PlaceSources InstalledPlaceSources();

}  // namespace tamberlo
