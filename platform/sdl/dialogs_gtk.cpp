// The dialogs module: GTK's own file dialogs and message box, run modally inside the program's
// process. Without a window manager a dialog still has to take the keyboard and fit on the
// screen; that is done here by hand. Built apart from the executable and loaded at the first
// dialog, so GTK and its libraries cost nothing at start.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogs_module.h"
#include "file_filter.h"

namespace {

constexpr int FILE_DIALOG_WIDTH = 700;
constexpr int FILE_DIALOG_HEIGHT = 500;
// A start folder GTK has not set by then (it could not read it) no longer holds the dialog back.
constexpr guint FOLDER_WAIT_MS = 5000;

bool GtkRunning = false;  // OstinadeDialogsStart succeeded: GTK may be called

// GTK shows UTF-8 only; the program's texts are bytes, read as Latin-1 when they are not UTF-8.
std::string Utf8(const char* text) {
    if (!text) return "";
    if (g_utf8_validate(text, -1, nullptr)) return text;
    gchar* converted = g_convert(text, -1, "UTF-8", "ISO-8859-1", nullptr, nullptr, nullptr);
    if (!converted) return "";
    std::string result(converted);
    g_free(converted);
    return result;
}

// With OSTINADE_DIALOG_TRACE set, what a dialog receives goes to the standard error with the
// boot clock's time (as /proc/uptime gives it), so a run can lay it beside the keys it sent:
// a key that never shows here never reached GTK.
double BootSeconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
void Trace(const char* what, guint detail = 0) {
    static const bool tracing = g_getenv("OSTINADE_DIALOG_TRACE") != nullptr;
    if (tracing) std::fprintf(stderr, "dialog %.3f %s %u\n", BootSeconds(), what, detail);
}
gboolean TraceKey(GtkWidget*, GdkEventKey* event, gpointer kind) {
    Trace(static_cast<const char*>(kind), event->keyval);
    return FALSE;
}
gboolean TraceFocus(GtkWidget*, GdkEventFocus* event, gpointer) {
    Trace(event->in ? "focus-in" : "focus-out");
    return FALSE;
}
void TraceResponse(GtkDialog*, gint response, gpointer) { Trace("response", static_cast<guint>(response)); }
void TraceFolder(GtkFileChooser*, gpointer) { Trace("folder-set"); }
// Every response asked for, also one the file chooser holds back (to look at the name first) or stops.
gboolean TraceResponseAsked(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count > 1) Trace("response-asked", static_cast<guint>(g_value_get_int(&values[1])));
    return TRUE;
}

gboolean TakeFocusWhenMapped(GtkWidget* widget, GdkEvent*, gpointer) {
    Trace("mapped");
    gdk_window_focus(gtk_widget_get_window(widget), GDK_CURRENT_TIME);
    return FALSE;
}

// Lets a window manager keep the dialog above the program window.
void KeepAbove(GtkWidget* dialog, unsigned long parentWindow) {
    GdkDisplay* display = gtk_widget_get_display(dialog);
    if (!GDK_IS_X11_DISPLAY(display) || parentWindow == 0) return;
    GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, parentWindow);
    if (!parent) return;
    gdk_window_set_transient_for(gtk_widget_get_window(dialog), parent);
    g_object_unref(parent);
}

GdkRectangle ScreenArea(GtkWidget* widget) {
    GdkRectangle area{0, 0, FILE_DIALOG_WIDTH, FILE_DIALOG_HEIGHT};
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(widget));
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return area;
}

// Centres the shown dialog on its screen, at the wanted size (0: its own) within the screen.
void FitOnScreen(GtkWidget* dialog, int wantedWidth, int wantedHeight) {
    const GdkRectangle area = ScreenArea(dialog);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(dialog), &width, &height);
    if (wantedWidth > 0) width = wantedWidth;
    if (wantedHeight > 0) height = wantedHeight;
    width = std::min(width, area.width);
    height = std::min(height, area.height);
    gtk_window_resize(GTK_WINDOW(dialog), width, height);
    gtk_window_move(GTK_WINDOW(dialog), area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

int RunModal(GtkWidget* dialog, unsigned long parentWindow, int wantedWidth, int wantedHeight) {
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "map-event", G_CALLBACK(TakeFocusWhenMapped), nullptr);
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(TraceKey), const_cast<char*>("press"));
    g_signal_connect(dialog, "key-release-event", G_CALLBACK(TraceKey), const_cast<char*>("release"));
    g_signal_connect(dialog, "focus-in-event", G_CALLBACK(TraceFocus), nullptr);
    g_signal_connect(dialog, "focus-out-event", G_CALLBACK(TraceFocus), nullptr);
    g_signal_connect(dialog, "response", G_CALLBACK(TraceResponse), nullptr);
    gtk_widget_realize(dialog);
    KeepAbove(dialog, parentWindow);
    gtk_widget_show(dialog);
    FitOnScreen(dialog, wantedWidth, wantedHeight);
    return gtk_dialog_run(GTK_DIALOG(dialog));
}

// The dialog is gone from the screen when this returns, so the program window can take the
// keyboard back at once. The pending events need not flush GTK's own connection (now and then
// the dialog stayed on the screen, answered and destroyed, until the next dialog), so the X
// server is waited for until it has taken the dialog down.
void CloseModal(GtkWidget* dialog) {
    GdkDisplay* display = gtk_widget_get_display(dialog);
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration();
    gdk_display_sync(display);
}

void AddFilters(GtkFileChooser* chooser, const char* filter) {
    for (const FileFilterChoice& choice : ParseFileFilter(filter ? filter : "")) {
        GtkFileFilter* gtkFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtkFilter, Utf8(choice.description.c_str()).c_str());
        for (const std::string& pattern : choice.patterns) gtk_file_filter_add_pattern(gtkFilter, pattern.c_str());
        gtk_file_chooser_add_filter(chooser, gtkFilter);  // the chooser takes it
    }
}

// GTK greys the accept button from each key typed in the name until a moment after the last,
// and an Enter meanwhile does nothing at all: a quick hand's Enter was lost. The button stays
// available; GTK still reads the name on Enter and keeps the dialog open for an empty one.
void KeepAcceptAvailable(GtkFileChooser*, gpointer button) { gtk_widget_set_sensitive(GTK_WIDGET(button), TRUE); }

// GTK sets the start folder in the background, and reads a typed name against it: an Enter
// before the folder is set leaves the dialog open. So the dialog shows only once it is set; a
// folder that is not there (GTK says so in the dialog) is not waited for.
struct FolderWait {
    bool over = false;
    guint timer = 0;
};
void FolderSet(GtkFileChooser*, gpointer wait) { static_cast<FolderWait*>(wait)->over = true; }
gboolean FolderWaitTimedOut(gpointer wait) {
    static_cast<FolderWait*>(wait)->timer = 0;
    static_cast<FolderWait*>(wait)->over = true;
    return G_SOURCE_REMOVE;
}
void SetStartFolder(GtkFileChooser* chooser, const char* folder) {
    FolderWait wait;
    const gulong handler = g_signal_connect(chooser, "current-folder-changed", G_CALLBACK(FolderSet), &wait);
    wait.timer = g_timeout_add(FOLDER_WAIT_MS, FolderWaitTimedOut, &wait);
    const bool isFolder = g_file_test(folder, G_FILE_TEST_IS_DIR);
    if (gtk_file_chooser_set_current_folder(chooser, folder) && isFolder)
        while (!wait.over) g_main_context_iteration(nullptr, TRUE);
    if (wait.timer) g_source_remove(wait.timer);
    g_signal_handler_disconnect(chooser, handler);
}

// A copy the caller frees with OstinadeDialogsFree, whatever allocator GLib uses.
char* ChosenFile(GtkFileChooser* chooser) {
    gchar* name = gtk_file_chooser_get_filename(chooser);
    if (!name) return nullptr;
    char* path = strdup(name);
    g_free(name);
    return path;
}

}  // namespace

extern "C" {

int OstinadeDialogsVersion(void) { return OSTINADE_DIALOGS_VERSION; }

int OstinadeDialogsStart(int x11Only) {
    static const bool started = [x11Only] {
        if (x11Only) gdk_set_allowed_backends("x11");
        gtk_disable_setlocale();  // number parsing stays "C"
        if (gtk_init_check(nullptr, nullptr) != TRUE) return false;
        g_type_class_ref(GTK_TYPE_DIALOG);  // its signals exist once its class does; kept for the process
        g_signal_add_emission_hook(g_signal_lookup("response", GTK_TYPE_DIALOG), 0, TraceResponseAsked, nullptr,
                                   nullptr);
        return true;
    }();
    GtkRunning = started;
    return started ? 1 : 0;
}

char* OstinadeRequestFile(const char* title, const char* filter, int save, const char* startPath,
                          unsigned long parentWindow) {
    if (!GtkRunning) return nullptr;
    const GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(Utf8(title).c_str(), nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                    save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // GTK would ask about the name as typed; the program writes its own name for it (the
    // extension made ".png") and asks about that file itself.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    AddFilters(chooser, filter);
    g_signal_connect(chooser, "current-folder-changed", G_CALLBACK(TraceFolder), nullptr);
    g_signal_connect(chooser, "selection-changed", G_CALLBACK(KeepAcceptAvailable),
                     gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT));
    if (startPath && *startPath) SetStartFolder(chooser, startPath);

    char* path = nullptr;
    if (RunModal(dialog, parentWindow, FILE_DIALOG_WIDTH, FILE_DIALOG_HEIGHT) == GTK_RESPONSE_ACCEPT)
        path = ChosenFile(chooser);
    CloseModal(dialog);
    return path;
}

// A message box whose text wraps anywhere when it must, so a long path without spaces still fits
// the box's width and the box fits the screen.
static GtkWidget* NewMessageBox(GtkMessageType type, GtkButtonsType buttons, const char* text, const char* caption) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, buttons, "%s", Utf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), Utf8(caption).c_str());
    GtkWidget* messageArea = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    gtk_container_foreach(
        GTK_CONTAINER(messageArea),
        [](GtkWidget* child, gpointer) {
            if (GTK_IS_LABEL(child)) gtk_label_set_line_wrap_mode(GTK_LABEL(child), PANGO_WRAP_WORD_CHAR);
        },
        nullptr);
    return dialog;
}

// Every message shows as information: what the program tells is never a warning.
void OstinadeNotify(const char* text, const char* caption, unsigned long parentWindow) {
    if (!GtkRunning) return;
    GtkWidget* dialog = NewMessageBox(GTK_MESSAGE_INFO, GTK_BUTTONS_OK, text, caption);
    RunModal(dialog, parentWindow, 0, 0);
    CloseModal(dialog);
}

// No is the default, so an Enter pressed once too often replaces nothing.
int OstinadeConfirm(const char* text, const char* caption, unsigned long parentWindow) {
    if (!GtkRunning) return 0;
    GtkWidget* dialog = NewMessageBox(GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, text, caption);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
    const int answer = RunModal(dialog, parentWindow, 0, 0) == GTK_RESPONSE_YES ? 1 : 0;
    CloseModal(dialog);
    return answer;
}

void OstinadeDialogsFree(char* text) { std::free(text); }

}  // extern "C"
