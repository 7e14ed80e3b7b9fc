/*
 * Builds the utilities window: four colour-key buttons, each wired to one member, and a label
 * showing "*". The button captions are read from the ini settings, with built-in defaults. Only
 * the red button does any work: it runs a modal guide reader on the file name set by SetFileName.
 * The other three only show the same error box.
 */
#include "viewer/utilswindow.h"

#include "viewer/epgreader.h"
#include "widgets/controls.h"
#include "common/diagnostics.h"
#include "common/settings.h"

namespace {

const char kNotSupported[] = "Not yet supported!";

}  // namespace

eUtilsWindows::eUtilsWindows() : eWindow(0)
{
    // Stays empty until SetFileName is called, so DownloadEPG called before that gives the reader
    // an empty name.
    m_filename[0] = '\0';
    cmove(ePoint(75, 100));
    cresize(eSize(530, 400));
    setText("Utils");

    // Each caption is looked up under its own ini key, so the labels can be changed without
    // touching this code.
    m_download = MakeColourButton(this, ePoint(15, 70), eSize(400, 30), "red", ReadINIValue("lbDownloadEPG", "Download EPG"));
    m_download->selected.connect(SigC::slot(*this, &eUtilsWindows::DownloadEPG));
    m_update = MakeColourButton(this, ePoint(15, 110), eSize(400, 30), "green", ReadINIValue("lbUpdateEPG", "Update EPG (internet needed!)"));
    m_update->selected.connect(SigC::slot(*this, &eUtilsWindows::UpdateEPG));
    m_updateLowMem =
        MakeColourButton(this, ePoint(15, 150), eSize(400, 30), "yellow", ReadINIValue("lbUpdateEPGLowMem", "Update EPG Low Memory (internet needed!)"));
    m_updateLowMem->selected.connect(SigC::slot(*this, &eUtilsWindows::UpdateEPGLM));
    m_updatePlugin = MakeColourButton(this, ePoint(15, 190), eSize(400, 30), "blue", ReadINIValue("lbUpdatePlugin", "Update Plugin (internet needed!)"));
    m_updatePlugin->selected.connect(SigC::slot(*this, &eUtilsWindows::UpdatePlugin));

    m_label = new eLabel(this, 0, 0, "eLabel");
    m_label->move(ePoint(15, 10));
    m_label->resize(eSize(500, 30));
    m_label->setText("*");
}

eUtilsWindows::~eUtilsWindows() = default;

void eUtilsWindows::SetFileName(const char* name)
{
    // Longer names are cut to fit the buffer rather than overrunning it.
    CopyText(m_filename, name, sizeof m_filename);
}

void eUtilsWindows::DownloadEPG()
{
    EPGReader reader;
    reader.SetFilename(m_filename);
    reader.show();
    // Blocks until the reader window closes; it is then hidden so that it is off the screen before
    // the message box appears.
    reader.exec();
    reader.hide();
    // The channel list is not refilled: the new guide shows at the next start.
    myerror("Reload plugin now!");
}

void eUtilsWindows::UpdateEPG()
{
    // All three update buttons share this one message, so none of them changes any state.
    myerror(kNotSupported);
}

void eUtilsWindows::UpdateEPGLM()
{
    myerror(kNotSupported);
}

void eUtilsWindows::UpdatePlugin()
{
    myerror(kNotSupported);
}
