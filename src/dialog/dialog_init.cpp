/*
 * Prepares the main dialog when it opens: puts the program version into the title, loads the
 * telemetry description for the UI language, fills the type combo and the parameter columns, then
 * builds the request targets from the command-line tail. A bad command line shows a message and
 * posts a quit with BadCommandLineExitCode. Otherwise the socket is created, a discovery settings
 * read begins and the polling timer starts. A failed description load or socket creation is
 * reported but does not stop the setup.
 */
#include "dialog/dialog_init.h"

#include "dialog/param_columns.h"
#include "dialog/reply_handler.h"
#include "dialog/request_targets.h"
#include "dialog/send_request.h"
#include "dialog/settings_form.h"
#include "dialog/write_pump.h"
#include "model/tele_desc_file.h"
#include "platform/control_ids.h"
#include "platform/string_ids.h"
#include "protocol/protocol.h"

namespace {

constexpr char16_t VersionPlaceholder[] = u"X.X";
/// Program version shown in the title in place of "X.X": the project's version, which the
/// build passes in.
constexpr int ProgramVersionMajor = VELMORA_VERSION_MAJOR;
constexpr int ProgramVersionMinor = VELMORA_VERSION_MINOR;

// Used when the inputs give no interface source, so BuildRequestTargets receives an empty list.
class NoInterfaces : public INetworkInterfaces {
public:
    std::vector<NetworkInterface> List() const override { return {}; }
};

void PutVersionInTitle(IDialogWindow& window) {
    const std::string digits =
        std::to_string(ProgramVersionMajor) + "." + std::to_string(ProgramVersionMinor);
    // The digits are ASCII, so widening each char gives the same text in UTF-16.
    const std::u16string version(digits.begin(), digits.end());
    const std::u16string placeholder = VersionPlaceholder;
    std::u16string title = window.GetTitle();
    // The search resumes after the inserted version, so the text just put in is never searched
    // again.
    for (size_t at = title.find(placeholder); at != std::u16string::npos;
         at = title.find(placeholder, at + version.size())) {
        title.replace(at, placeholder.size(), version);
    }
    window.SetTitle(title);
}

} // namespace

bool OnInitDialog(DialogState& state, const DialogInitInputs& inputs) {
    PutVersionInTitle(*state.Window);

    state.UiLanguageName = UiLanguageNameOf(inputs.Language);
    const bool loaded = inputs.LoadDescription ? inputs.LoadDescription(state.UiLanguageName)
                                               : LoadTeleDescFile(state.UiLanguageName);
    if (!loaded) {
        state.Prompts->MessageBoxId(ids::CantLoadTeleDesc);
    }

    FillTeleTypeCombo(state);
    SetUpParamColumns(state);

    const NoInterfaces noInterfaces;
    auto targets = BuildRequestTargets(inputs.CommandLineTail,
                                       inputs.Interfaces ? *inputs.Interfaces : noInterfaces);
    if (!targets) {
        state.Prompts->MessageBoxId(ids::WrongPort);
        state.Window->PostQuit(BadCommandLineExitCode);
        // Still returns true; the posted quit is what ends the run.
        return true;
    }
    state.RequestTargets = std::move(*targets);

    // A missing socket is reported the same way as one that fails to create.
    if (state.LinkSocket == nullptr || !state.LinkSocket->Create()) {
        state.Prompts->MessageBoxId(ids::CantCreateSocket);
    }
    OnGetSettings(state); // discovery: no adapter is chosen yet
    state.Controls->EnableWindow(ctl::SendSignalTele, false);
    state.TimerId = state.Window->SetTimer(DialogTimerId, DialogTimerPeriodMs);
    return true;
}
