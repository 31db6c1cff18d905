// What the dialogs module (the GTK file dialogs and message box, built as a shared module beside
// the executable) offers the program: plain C functions, found by name once the module is loaded.
// GTK is loaded only with the module, at the first dialog, so the program starts without it.
// The module needs nothing from the program's side: the parent window comes in as an X11 id,
// and the program window takes the keyboard back after each call has returned.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Changes with any declaration below; the program uses only a module of its own version.
#define OSTINADE_DIALOGS_VERSION 2

#if defined(OSTINADE_DIALOGS_MODULE)
#define OSTINADE_DIALOGS_EXPORT __attribute__((visibility("default")))
#else
#define OSTINADE_DIALOGS_EXPORT
#endif

// OSTINADE_DIALOGS_VERSION as the module was built.
OSTINADE_DIALOGS_EXPORT int OstinadeDialogsVersion(void);

// Starts GTK once (later calls give the first call's answer), never setting the process locale;
// x11Only 1 keeps it on the X server the program window lives on. 1 when dialogs can be shown.
OSTINADE_DIALOGS_EXPORT int OstinadeDialogsStart(int x11Only);

// The dialogs below show nothing until OstinadeDialogsStart has returned 1.

// Modal file dialog (save 1 saves, asking nothing about replacing; 0 opens existing files only)
// kept above the X11 window parentWindow (0: none). The chosen path, to be given back to OstinadeDialogsFree,
// or null when cancelled. Texts that are not UTF-8 are read as Latin-1.
OSTINADE_DIALOGS_EXPORT char* OstinadeRequestFile(const char* title, const char* filter, int save,
                                                  const char* startPath, unsigned long parentWindow);

// Modal message box with an OK button, captioned caption.
OSTINADE_DIALOGS_EXPORT void OstinadeNotify(const char* text, const char* caption, unsigned long parentWindow);

// Modal question with Yes and No, No the default, captioned caption. 1 for Yes, 0 otherwise.
OSTINADE_DIALOGS_EXPORT int OstinadeConfirm(const char* text, const char* caption, unsigned long parentWindow);

// Frees a path returned by OstinadeRequestFile; null is ignored.
OSTINADE_DIALOGS_EXPORT void OstinadeDialogsFree(char* text);

#ifdef __cplusplus
}
#endif
