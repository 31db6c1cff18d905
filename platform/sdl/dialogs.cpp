// The file dialogs and message boxes, GTK's own, run modally inside the program's process.
// Without a window manager a dialog still has to take the keyboard, fit on the screen and give
// the keyboard back to the program window when it closes; that is done here by hand.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "file_filter.h"
#include "platform/platform.h"
#include "sdl_platform.h"

namespace {

constexpr int FILE_DIALOG_WIDTH = 700;
constexpr int FILE_DIALOG_HEIGHT = 500;

// GTK starts on the first dialog, never setting the process locale (number parsing stays "C").
bool GtkStarted() {
    static const bool started = [] {
        // On the X server the program window lives on, so the focus can pass between them.
        const char* videoDriver = SDL_GetCurrentVideoDriver();
        if (videoDriver && std::strcmp(videoDriver, "x11") == 0) gdk_set_allowed_backends("x11");
        gtk_disable_setlocale();
        return gtk_init_check(nullptr, nullptr) == TRUE;
    }();
    return started;
}

// GTK shows UTF-8 only; the program's texts are bytes, read as Latin-1 when they are not UTF-8.
std::string Utf8(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* converted = g_convert(text.data(), static_cast<gssize>(text.size()), "UTF-8", "ISO-8859-1",
                                 nullptr, nullptr, nullptr);
    if (!converted) return "";
    std::string result(converted);
    g_free(converted);
    return result;
}

gboolean TakeFocusWhenMapped(GtkWidget* widget, GdkEvent*, gpointer) {
    gdk_window_focus(gtk_widget_get_window(widget), GDK_CURRENT_TIME);
    return FALSE;
}

// Lets a window manager keep the dialog above the program window.
void KeepAboveProgramWindow(GtkWidget* dialog) {
    GdkDisplay* display = gtk_widget_get_display(dialog);
    const unsigned long programWindow = ProgramWindowX11Id();
    if (!GDK_IS_X11_DISPLAY(display) || programWindow == 0) return;
    GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, programWindow);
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

int RunModal(GtkWidget* dialog, int wantedWidth, int wantedHeight) {
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "map-event", G_CALLBACK(TakeFocusWhenMapped), nullptr);
    gtk_widget_realize(dialog);
    KeepAboveProgramWindow(dialog);
    gtk_widget_show(dialog);
    FitOnScreen(dialog, wantedWidth, wantedHeight);
    return gtk_dialog_run(GTK_DIALOG(dialog));
}

// The dialog goes away at once, the program window gets the keyboard back, and what was typed
// or clicked meanwhile does not reach the program; the next frame is shown in full.
void CloseModal(GtkWidget* dialog) {
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration();
    if (SDL_Window* window = ProgramWindow()) {
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
        SyncWithDisplay();
    }
    DropQueuedInput();
    MarkWindowExposed();
}

void AddFilters(GtkFileChooser* chooser, const std::string& filter) {
    for (const FileFilterChoice& choice : ParseFileFilter(filter)) {
        GtkFileFilter* gtkFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtkFilter, Utf8(choice.description).c_str());
        for (const std::string& pattern : choice.patterns) gtk_file_filter_add_pattern(gtkFilter, pattern.c_str());
        gtk_file_chooser_add_filter(chooser, gtkFilter);  // the chooser takes it
    }
}

std::string ChosenFile(GtkFileChooser* chooser) {
    gchar* name = gtk_file_chooser_get_filename(chooser);
    if (!name) return "";
    std::string path(name);
    g_free(name);
    return path;
}

}  // namespace

std::string TSystemDriver::RequestFile(const std::string& title, const std::string& filter, int save,
                                       const std::string& startPath) {
    if (!GtkStarted()) return "";
    const GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(Utf8(title).c_str(), nullptr, action, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open",
                                                    GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, save ? TRUE : FALSE);
    AddFilters(chooser, filter);
    if (!startPath.empty()) gtk_file_chooser_set_current_folder(chooser, startPath.c_str());

    std::string path;
    if (RunModal(dialog, FILE_DIALOG_WIDTH, FILE_DIALOG_HEIGHT) == GTK_RESPONSE_ACCEPT) path = ChosenFile(chooser);
    CloseModal(dialog);
    return path;
}

// Every kind shows as information: the program only ever tells, it never warns or asks.
void TSystemDriver::Notify(const std::string& text, int /*kind*/) {
    if (!GtkStarted()) return;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                               Utf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), Utf8(ApplicationTitle).c_str());
    RunModal(dialog, 0, 0);
    CloseModal(dialog);
}
