#include "app/places_dlg.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "engine/messages.h"
#include "framework/message_box.h"
#include "framework/profile.h"
#include "os/memory_budget.h"
#include "os/program_path.h"
#include "resources/places_dialog.h"

namespace tamberlo {

using namespace framework;

namespace {

// The last country and kind are remembered, nothing else.
constexpr std::string_view kSection = "Places";
constexpr std::string_view kCountryEntry = "Country";
constexpr std::string_view kKindEntry = "Kind";
constexpr std::array<std::string_view, 2> kKindNames = {"regions", "cities"};

// The country of the user's locale, "DE" for LANG=de_DE.UTF-8: the likely
// choice before anything is remembered.
std::string LocaleCountry() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view locale(value);
    const std::size_t underscore = locale.find('_');
    if (underscore == std::string_view::npos || locale.size() < underscore + 3) return {};
    return std::string(locale.substr(underscore + 1, 2));
  }
  return {};
}

// A data file too big for memory is said in the memory message's words.
void ShowPlacesError(const std::string& error, bool tooBig) {
  AfxMessageBox(tooBig ? std::string(kNotEnoughMemoryMessage) + ": " + error : error, MB_ICONHAND);
}

}  // namespace

places::PlaceSources InstalledPlaceSources() {
  places::PlaceSources sources;
  sources.citiesFile = os::ExecutableDirectory() + "cities.tsv";
  sources.memoryBudget = os::MemoryBudget();
  return sources;
}

CPlacesDlg::CPlacesDlg(places::PlaceSources sources, CWnd* pParent)
    : CDialog(PlacesDialogTemplate(), pParent), m_sources(std::move(sources)) {}

std::span<const MessageMapEntry> CPlacesDlg::GetMessageMap() const {
  static const std::array<MessageMapEntry, 2> kMessageMap = {
      OnCommand(IDC_PLACES_ADD, BN_CLICKED, &CPlacesDlg::OnAdd),
      OnCommand(IDC_PLACES_CANCEL, BN_CLICKED, &CPlacesDlg::OnCancelButton),
  };
  return kMessageMap;
}

void CPlacesDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PLACES_COUNTRY, m_comboCountry);
  DDX_CBIndex(pDX, IDC_PLACES_COUNTRY, m_nCountry);
  DDX_CBIndex(pDX, IDC_PLACES_KIND, m_nKind);
}

int CPlacesDlg::CountryIndexOf(const std::string& code) const {
  const auto& list = m_countries.countries;
  const auto found = std::find_if(list.begin(), list.end(), [&](const places::Country& country) {
    return country.code == code;
  });
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

bool CPlacesDlg::OnInitDialog() {
  m_countries = places::LoadCountries(m_sources);
  // The combo exists only once the base has run; fill it, then show the choice.
  CDialog::OnInitDialog();
  for (const places::Country& country : m_countries.countries) {
    m_comboCountry.AddString(country.name);
  }
  m_nCountry = CountryIndexOf(GetProfileString(kSection, kCountryEntry));
  if (m_nCountry < 0) m_nCountry = CountryIndexOf(LocaleCountry());
  if (m_nCountry < 0 && !m_countries.countries.empty()) m_nCountry = 0;
  m_nKind = GetProfileString(kSection, kKindEntry) == kKindNames[1] ? 1 : 0;
  UpdateData(false);
  if (!m_countries.error.empty()) ShowPlacesError(m_countries.error, m_countries.tooBig);
  return true;  // focus on the country
}

void CPlacesDlg::StoreSettings() const {
  // Losing these costs the user a click next time: not worth a message.
  WriteProfileString(kSection, kCountryEntry,
                     m_countries.countries[static_cast<std::size_t>(m_nCountry)].code);
  WriteProfileString(kSection, kKindEntry, kKindNames[static_cast<std::size_t>(m_nKind)]);
}

void CPlacesDlg::OnOK() { OnAdd(); }

void CPlacesDlg::OnCancelButton() { OnCancel(); }

void CPlacesDlg::OnAdd() {
  if (!UpdateData(true)) return;
  if (m_nCountry < 0 || m_nCountry >= static_cast<int>(m_countries.countries.size())) {
    if (!m_countries.error.empty()) ShowPlacesError(m_countries.error, m_countries.tooBig);
    return;
  }
  m_nKind = std::clamp(m_nKind, 0, 1);
  const places::Country& country = m_countries.countries[static_cast<std::size_t>(m_nCountry)];
  const places::Places found = places::LoadPlaces(
      country.code, m_nKind == 0 ? places::PlaceKind::Regions : places::PlaceKind::Cities,
      m_sources);
  StoreSettings();
  if (!found.error.empty()) {
    // Another country or kind may do; the dialog stays.
    ShowPlacesError(found.error, found.tooBig);
    return;
  }
  m_strPlaceText = places::JoinPlaceNames(found.names);
  EndDialog(IDOK);
}

}  // namespace tamberlo
