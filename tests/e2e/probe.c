/*
 * Drives and reads a demo dialog from outside its process, for the
 * end-to-end tests. It runs under Wine in the same prefix as the program
 * under test, reads one command a line from standard input and answers
 * each with one line (or a block ending in "end").
 *
 * Texts in answers escape backslash, tab and line feed as \\, \t and \n, so
 * an answer never spans lines. Window handles are written in hex.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo_ids.h"

/* PollMs is the pause between two looks at the desktop; SendTimeoutMs limits how long a window
   that does not answer can hold up the probe. */
enum { LineChars = 1024, TextChars = 4096, PollMs = 20, SendTimeoutMs = 10000 };

static void PutEscaped(const char *text) {
  for (; *text; ++text) {
    /* Unsigned, so that the UTF-8 bytes from 0x80 up do not count as negative and fall under the
       test for control characters. */
    unsigned char c = (unsigned char)*text;
    if (c == '\\') fputs("\\\\", stdout);
    else if (c == '\t') fputs("\\t", stdout);
    else if (c == '\n') fputs("\\n", stdout);
    else if (c == '\r') fputs("\\r", stdout);
    else if (c < 32) printf("\\x%02x", c);
    else putchar(c);
  }
}

/* Converts to UTF-8 first; the length of -1 makes the conversion include the terminating zero that
   PutEscaped stops at. */
static void PutEscapedWide(const WCHAR *text) {
  char buffer[TextChars];
  WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, NULL, NULL);
  PutEscaped(buffer);
}

/* Window text through WM_GETTEXT, answered by the window's own thread. */
static void GetText(HWND window, char *out, int size) {
  DWORD_PTR length = 0;
  /* Leaves an empty text if the window answers without writing one. The buffer needs at least 12
     bytes, for "<no answer>" and its zero. */
  out[0] = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, size, (LPARAM)out, SMTO_NORMAL, SendTimeoutMs,
                           &length))
    strcpy(out, "<no answer>");
}

/* Question and result of one EnumWindows pass, handed to the callback through its LPARAM. A null
   owner matches windows of any owner. */
typedef struct Search {
  const char *caption;
  HWND owner;
  HWND found;
  int count;
} Search;

/* Counts every match, shown or hidden, and keeps the first visible one. It returns TRUE even after
   a hit, because stopping there would cut the count short. */
static BOOL CALLBACK MatchTopLevel(HWND window, LPARAM parameter) {
  Search *search = (Search *)parameter;
  char text[512];
  /* For a window of another process this reads the caption kept by the system and sends no
     message, so a program that hangs cannot block the search. */
  GetWindowTextA(window, text, sizeof text);
  if (strcmp(text, search->caption) != 0) return TRUE;
  if (search->owner && GetWindow(window, GW_OWNER) != search->owner) return TRUE;
  ++search->count;
  if (IsWindowVisible(window) && !search->found) search->found = window;
  return TRUE;
}

/* Looks at least once, even with a timeout of 0, then once every PollMs. The time is the sum of
   the sleeps, not a clock: a timeout of 50 gives looks at 0, 20, 40 and 60 before it gives up. The
   count is that of the last look. */
static HWND FindVisible(const char *caption, HWND owner, int timeout_ms, int *count) {
  for (int waited = 0;; waited += PollMs) {
    /* Set up anew for each look, or the counts of successive looks would add up. */
    Search search = {caption, owner, NULL, 0};
    EnumWindows(MatchTopLevel, (LPARAM)&search);
    if (count) *count = search.count;
    if (search.found || waited >= timeout_ms) return search.found;
    Sleep(PollMs);
  }
}

/* Unlike MatchTopLevel, counts only the windows that are visible at this moment. */
static BOOL CALLBACK CountVisible(HWND window, LPARAM parameter) {
  Search *search = (Search *)parameter;
  char text[512];
  GetWindowTextA(window, text, sizeof text);
  if (strcmp(text, search->caption) == 0 && IsWindowVisible(window)) ++search->count;
  return TRUE;
}

static int CountShown(const char *caption) {
  Search search = {caption, NULL, NULL, 0};
  EnumWindows(CountVisible, (LPARAM)&search);
  return search.count;
}

/* Takes the hex form that the answers use. A 32-bit value is enough, since window handles carry no
   more significant bits even in 64-bit Windows. Text without a number gives a null handle. */
static HWND ParseWindow(const char *text) { return (HWND)(UINT_PTR)strtoul(text, NULL, 16); }

/* GetFocus knows only the calling thread's focus, so the focus of the window's own thread is asked
   for here. The result is null when that thread has no focused window or the query fails. */
static HWND FocusOf(HWND window) {
  GUITHREADINFO info;
  ZeroMemory(&info, sizeof info);
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, NULL), &info)) return NULL;
  return info.hwndFocus;
}

/* Prints the client size, the client area's corner on the screen and the outer frame, all in
   pixels. The text comes last because it may hold spaces, which would otherwise run into the next
   field. */
static void ShowWindowFacts(HWND window) {
  char text[TextChars], class_name[256];
  RECT client, frame;
  POINT origin = {0, 0};
  GetClassNameA(window, class_name, sizeof class_name);
  GetClientRect(window, &client);
  ClientToScreen(window, &origin);
  GetWindowRect(window, &frame);
  GetText(window, text, sizeof text);
  printf("window class=%s style=%08lx exstyle=%08lx client=%ld,%ld origin=%ld,%ld "
         "rect=%ld,%ld,%ld,%ld visible=%d text=",
         class_name, (unsigned long)GetWindowLongA(window, GWL_STYLE),
         (unsigned long)GetWindowLongA(window, GWL_EXSTYLE), client.right, client.bottom,
         origin.x, origin.y, frame.left, frame.top, frame.right, frame.bottom, IsWindowVisible(window) ? 1 : 0);
  PutEscaped(text);
  putchar('\n');
}

/* Children in Z order, which is template order; positions in parent client pixels. */
static void ShowChildren(HWND parent) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char text[TextChars], class_name[256];
    RECT box;
    GetClassNameA(child, class_name, sizeof class_name);
    GetWindowRect(child, &box);
    /* Converts both corners of the rectangle in one call, from screen to parent client
       coordinates. */
    MapWindowPoints(NULL, parent, (POINT *)&box, 2);
    GetText(child, text, sizeof text);
    /* The cast to short shows an id of 0xFFFF, the usual one for static texts, as -1. */
    printf("child id=%d class=%s style=%08lx exstyle=%08lx box=%ld,%ld,%ld,%ld text=",
           (int)(short)GetDlgCtrlID(child), class_name,
           (unsigned long)GetWindowLongA(child, GWL_STYLE),
           (unsigned long)GetWindowLongA(child, GWL_EXSTYLE), box.left, box.top,
           box.right - box.left, box.bottom - box.top);
    PutEscaped(text);
    putchar('\n');
  }
  puts("end");
}

/* The edit box where the open-file dialog takes a typed file name. */
static HWND FileNameField(HWND dialog) {
  static const int ids[] = {0x47C, 0x480}; /* the explorer template's combo box, or a plain edit */
  for (int i = 0; i < 2; ++i) {
    HWND field = GetDlgItem(dialog, ids[i]);
    HWND edit;
    /* A field that is hidden or absent is passed over, so that the text goes into the one on
       screen. */
    if (!field || !IsWindowVisible(field)) continue;
    edit = FindWindowExA(field, NULL, "Edit", NULL);
    if (!edit) {
      /* The extended combo box wraps a plain combo box, which in turn holds the edit box, hence
         the second level. */
      HWND combo = FindWindowExA(field, NULL, "ComboBox", NULL);
      if (combo) edit = FindWindowExA(combo, NULL, "Edit", NULL);
    }
    /* With no edit box inside, the field is taken to be the edit box itself. */
    return edit ? edit : field;
  }
  return NULL;
}

/* ---- resources of an executable, read as data through the loader ---- */

static const BYTE *ResourceBytes(HMODULE module, LPCSTR type, LPCSTR name, DWORD *size) {
  /* Asks for the US English resource. The bytes returned belong to the loaded module and stay
     valid until it is freed; a resource that is not found gives null and a size of 0. */
  HRSRC found = FindResourceExA(module, type, name, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  *size = 0;
  if (!found) return NULL;
  *size = SizeofResource(module, found);
  return (const BYTE *)LockResource(LoadResource(module, found));
}

static BOOL CALLBACK ShowLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language,
                                  LONG_PTR parameter) {
  (void)module;
  (void)parameter;
  printf("language type=%u name=%u lang=%u\n", (unsigned)(UINT_PTR)type,
         (unsigned)(UINT_PTR)name, language);
  return TRUE;
}

/* Middle step of the walk from types to names to languages. A name that is a string is printed at
   once, with "?" for its language; a numbered one goes on to ShowLanguage. TRUE keeps the
   enumeration going. */
static BOOL CALLBACK ShowNames(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR parameter) {
  if (!IS_INTRESOURCE(name)) {
    printf("language type=%u name=%s lang=?\n", (unsigned)(UINT_PTR)type, name);
    return TRUE;
  }
  EnumResourceLanguagesA(module, type, name, ShowLanguage, parameter);
  return TRUE;
}

static BOOL CALLBACK ShowTypes(HMODULE module, LPSTR type, LONG_PTR parameter) {
  EnumResourceNamesA(module, type, ShowNames, parameter);
  return TRUE;
}

/* A name-or-ordinal field of a dialog template: 0, 0xFFFF + ordinal, or a string. */
static const WORD *ShowSzOrOrd(const char *label, const WORD *p) {
  /* Prints one field and returns the position after it. The words 0xFFFF, 0x0080 print "#128" and
     take two words. An absent field is a single zero word, which reads as an empty string and
     takes one. */
  printf(" %s=", label);
  if (*p == 0xFFFF) {
    printf("#%u", p[1]);
    return p + 2;
  }
  PutEscapedWide((const WCHAR *)p);
  return p + wcslen((const WCHAR *)p) + 1;
}

/* Rounds up to a multiple of four counted from the start of the template, not from address zero:
   offset 50 becomes 52, and 52 stays. */
static const WORD *AlignDword(const WORD *p, const BYTE *base) {
  return (const WORD *)(base + (((const BYTE *)p - base + 3) & ~3));
}

/* Walks an extended dialog template (DLGTEMPLATEEX), whose fields have variable lengths, so each
   part must be read in order to find the next. It expects the font block to be present, as it is
   when the style includes DS_SETFONT. */
static void ShowDialogTemplate(const BYTE *base) {
  const WORD *p = (const WORD *)base;
  DWORD help_id, exstyle, style;
  WORD count;
  /* The header is addressed in 16-bit words, so p + 2 is byte 4. The 32-bit fields are copied out
     rather than read through a cast pointer. */
  memcpy(&help_id, p + 2, 4);
  memcpy(&exstyle, p + 4, 4);
  memcpy(&style, p + 6, 4);
  count = p[8];
  printf("dialog version=%u signature=%04x help=%lu exstyle=%08lx style=%08lx count=%u "
         "box=%d,%d,%d,%d",
         p[0], p[1], (unsigned long)help_id, (unsigned long)exstyle, (unsigned long)style, count,
         (short)p[9], (short)p[10], (short)p[11], (short)p[12]);
  p += 13;
  p = ShowSzOrOrd("menu", p);
  p = ShowSzOrOrd("class", p);
  p = ShowSzOrOrd("caption", p);
  /* The third word packs two bytes, italic in the low one and the character set in the high one:
     0x0100 prints as 0,1. */
  printf(" font=%u,%u,%u,%u", p[0], p[1], p[2] & 0xFF, p[2] >> 8);
  p = ShowSzOrOrd("face", p + 3);
  putchar('\n');
  for (WORD i = 0; i < count; ++i) {
    DWORD control_help, control_exstyle, control_style, id;
    /* Each control starts on a 32-bit boundary, while the strings before it can end on any word. */
    p = AlignDword(p, base);
    memcpy(&control_help, p, 4);
    memcpy(&control_exstyle, p + 2, 4);
    memcpy(&control_style, p + 4, 4);
    memcpy(&id, p + 10, 4);
    printf("control help=%lu exstyle=%08lx style=%08lx box=%d,%d,%d,%d id=%ld",
           (unsigned long)control_help, (unsigned long)control_exstyle,
           (unsigned long)control_style, (short)p[6], (short)p[7], (short)p[8], (short)p[9],
           (long)id);
    p += 12;
    p = ShowSzOrOrd("class", p);
    p = ShowSzOrOrd("text", p);
    printf(" extra=%u\n", p[0]);
    /* Skips the count word and then that many bytes of creation data; the count is in bytes, hence
       the cast. The next round aligns the position again. */
    p = (const WORD *)((const BYTE *)(p + 1) + p[0]);
  }
}

/* Lists all resources by type, name and language, then prints the contents of the ones the tests
   look at. A resource that is not found just leaves out its line. */
static void ShowResources(const char *path) {
  /* Loaded as a data file, the executable is only mapped: none of its code runs. */
  HMODULE module = LoadLibraryExA(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
  const BYTE *bytes;
  DWORD size;
  if (!module) {
    /* A failed load is answered by this one line, with no "end" after it. */
    puts("error cannot load");
    return;
  }
  EnumResourceTypesA(module, ShowTypes, 0);

  bytes = ResourceBytes(module, (LPCSTR)RT_DIALOG, MAKEINTRESOURCEA(DialogTemplateId), &size);
  if (bytes) ShowDialogTemplate(bytes);

  bytes = ResourceBytes(module, (LPCSTR)RT_GROUP_ICON, MAKEINTRESOURCEA(IconId), &size);
  if (bytes && size >= 6) {
    WORD count = ((const WORD *)bytes)[2];
    printf("group_icon type=%u count=%u\n", ((const WORD *)bytes)[1], count);
    /* Stops at the entries that fit in the resource, whatever the header claims: 34 bytes hold 6 +
       2 x 14, so a count of 3 still prints two. */
    for (WORD i = 0; i < count && 6u + 14u * (i + 1u) <= size; ++i) {
      const BYTE *entry = bytes + 6 + 14 * i;
      WORD planes, bit_count, id;
      DWORD image_bytes;
      /* Copied field by field because the 14-byte entries follow a 6-byte header: the first
         entry's 32-bit size lies at offset 14, which is not a multiple of four. */
      memcpy(&planes, entry + 4, 2);
      memcpy(&bit_count, entry + 6, 2);
      memcpy(&image_bytes, entry + 8, 4);
      memcpy(&id, entry + 12, 2);
      /* In the icon format a width or height byte of 0 means 256; it is printed as stored. */
      printf("icon_entry width=%u height=%u colours=%u planes=%u bits=%u bytes=%lu id=%u\n",
             entry[0], entry[1], entry[2], planes, bit_count, (unsigned long)image_bytes, id);
    }
  }
  bytes = ResourceBytes(module, (LPCSTR)RT_ICON, MAKEINTRESOURCEA(1), &size);
  if (bytes) {
    LONG width, height;
    WORD planes, bit_count;
    DWORD colours_used;
    /* Offsets into the bitmap header the icon image starts with. Its height covers the colour
       image and the mask together, so a 32 x 32 icon shows 64. */
    memcpy(&width, bytes + 4, 4);
    memcpy(&height, bytes + 8, 4);
    memcpy(&planes, bytes + 12, 2);
    memcpy(&bit_count, bytes + 14, 2);
    memcpy(&colours_used, bytes + 32, 4);
    printf("icon bytes=%lu header=%lu width=%ld height=%ld planes=%u bits=%u\n",
           (unsigned long)size, (unsigned long)*(const DWORD *)bytes, width, height, planes,
           bit_count);
  }
  bytes = ResourceBytes(module, (LPCSTR)RT_RCDATA, MAKEINTRESOURCEA(BuiltInTuneId), &size);
  if (bytes) {
    printf("rcdata bytes=%lu hex=", (unsigned long)size);
    for (DWORD i = 0; i < size; ++i) printf("%02x", bytes[i]);
    putchar('\n');
  }
  bytes = ResourceBytes(module, (LPCSTR)RT_MANIFEST, MAKEINTRESOURCEA(1), &size);
  if (bytes) {
    /* The resource has no terminating zero of its own; the extra zeroed byte supplies the one
       PutEscaped stops at. */
    char *text = (char *)calloc(size + 1, 1);
    memcpy(text, bytes, size);
    printf("manifest bytes=%lu text=", (unsigned long)size);
    PutEscaped(text);
    putchar('\n');
    free(text);
  }
  /* Has to come last, as all the resource pointers above point into the module. */
  FreeLibrary(module);
  puts("end");
}

/* ---- commands ---- */

static char *NextWord(char **rest) {
  /* Cuts the next word out of the line in place and moves rest past it and the one space that
     follows. "count My Title" gives "count" and leaves "My Title". At the end of the line it
     returns an empty string, which the callers read as 0 or a null handle. */
  char *word = *rest;
  while (*word == ' ') ++word;
  char *end = word;
  while (*end && *end != ' ') ++end;
  if (*end) *end++ = 0;
  *rest = end;
  return word;
}

/* "ok" means that the message was queued, not that it was handled, so a test has to wait for the
   effect by other means. */
static void Post(HWND target, UINT message, WPARAM wparam, LPARAM lparam) {
  puts(PostMessageA(target, message, wparam, lparam) ? "ok" : "error post failed");
}

/* Carries out one command. Arguments are taken off the line word by word; a caption or path comes
   last and is whatever remains in rest, so it may contain spaces. */
static void Run(char *line) {
  char *rest = line;
  const char *command = NextWord(&rest);

  if (strcmp(command, "find") == 0) {
    /* find MS CAPTION: a visible top-level window with exactly this caption */
    int timeout = atoi(NextWord(&rest));
    int count = 0;
    HWND found = FindVisible(rest, NULL, timeout, &count);
    printf("found %lx count=%d\n", (unsigned long)(UINT_PTR)found, count);
  } else if (strcmp(command, "count") == 0) {
    /* count CAPTION: top-level windows with this caption, shown or not */
    int count = 0;
    /* A timeout of 0 makes this a single look without waiting. */
    HWND found = FindVisible(rest, NULL, 0, &count);
    printf("count %d visible=%d\n", count, found ? 1 : 0);
  } else if (strcmp(command, "alive") == 0) {
    printf("alive %d\n", IsWindow(ParseWindow(NextWord(&rest))) ? 1 : 0);
  } else if (strcmp(command, "gone") == 0) {
    /* gone MS HWND: waits until the window is destroyed or hidden */
    int timeout = atoi(NextWord(&rest));
    HWND window = ParseWindow(NextWord(&rest));
    int waited = 0;
    while (IsWindow(window) && IsWindowVisible(window) && waited < timeout) {
      Sleep(PollMs);
      waited += PollMs;
    }
    /* Checked again after the loop, so a window that goes away during the last sleep still counts
       as gone. */
    printf("gone %d\n", IsWindow(window) && IsWindowVisible(window) ? 0 : 1);
  } else if (strcmp(command, "watch") == 0) {
    /* watch MS CAPTION: the most windows with this caption seen shown at once */
    int timeout = atoi(NextWord(&rest));
    int most = 0;
    /* Runs for the full time, since a second window might show up late. The step is shorter than
       PollMs to catch windows that appear briefly: MS 20 gives looks at 0, 5, 10, 15 and 20. */
    for (int waited = 0; waited <= timeout; waited += 5) {
      int shown = CountShown(rest);
      if (shown > most) most = shown;
      Sleep(5);
    }
    printf("watch %d\n", most);
  } else if (strcmp(command, "window") == 0) {
    ShowWindowFacts(ParseWindow(NextWord(&rest)));
  } else if (strcmp(command, "children") == 0) {
    ShowChildren(ParseWindow(NextWord(&rest)));
  } else if (strcmp(command, "focus") == 0) {
    HWND focus = FocusOf(ParseWindow(NextWord(&rest)));
    /* 0 stands for no focus; ids are signed as in the children listing. */
    printf("focus %d\n", focus ? (int)(short)GetDlgCtrlID(focus) : 0);
  } else if (strcmp(command, "defid") == 0) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(ParseWindow(NextWord(&rest)), DM_GETDEFID, 0, 0, SMTO_NORMAL,
                        SendTimeoutMs, &answer);
    /* A dialog with a default button answers DC_HASDEFID in the high word and the button's id in
       the low one. Without an answer both print as 0. */
    printf("defid %u %u\n", (unsigned)HIWORD(answer), (unsigned)LOWORD(answer));
  } else if (strcmp(command, "text") == 0) {
    /* text HWND ID: the text of one control, read by its own thread */
    HWND dialog = ParseWindow(NextWord(&rest));
    char text[TextChars];
    GetText(GetDlgItem(dialog, atoi(NextWord(&rest))), text, sizeof text);
    fputs("text ", stdout);
    PutEscaped(text);
    putchar('\n');
  } else if (strcmp(command, "click") == 0) {
    /* click HWND ID: the button's own click, handled before the answer */
    HWND dialog = ParseWindow(NextWord(&rest));
    DWORD_PTR ignored;
    HWND button = GetDlgItem(dialog, atoi(NextWord(&rest)));
    /* The send returns once the button has handled the click. An action that opens a modal window
       would hold it until the timeout, which is what post_click is for. */
    puts(button && SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_NORMAL, SendTimeoutMs,
                                       &ignored)
             ? "ok"
             : "error no answer");
  } else if (strcmp(command, "post_click") == 0) {
    /* post_click HWND ID: for buttons whose action opens a modal window */
    HWND dialog = ParseWindow(NextWord(&rest));
    Post(GetDlgItem(dialog, atoi(NextWord(&rest))), BM_CLICK, 0, 0);
  } else if (strcmp(command, "command") == 0) {
    /* command HWND WPARAM: WM_COMMAND as a control or the dialog manager sends it */
    HWND dialog = ParseWindow(NextWord(&rest));
    DWORD_PTR ignored;
    /* Base 0 takes decimal or 0x notation. The low word is the control id and the high word the
       notification code: 0x10002 is id 2 with code 1. */
    WPARAM wparam = (WPARAM)strtoul(NextWord(&rest), NULL, 0);
    puts(SendMessageTimeoutA(dialog, WM_COMMAND, wparam, 0, SMTO_NORMAL, SendTimeoutMs, &ignored)
             ? "ok"
             : "error no answer");
  } else if (strcmp(command, "key") == 0) {
    /* key HWND VK: a key press at the focused control, through the dialog's message loop */
    HWND dialog = ParseWindow(NextWord(&rest));
    UINT key = (UINT)strtoul(NextWord(&rest), NULL, 0);
    HWND focus = FocusOf(dialog);
    UINT scan = MapVirtualKeyA(key, 0);
    /* The low word is the repeat count and the scan code starts at bit 16; on release, bits 30 and
       31 mark a key that was down and is now let go. Enter, scan code 0x1C, gives 0x001C0001 and
       then 0xC01C0001. Posting rather than sending lets the message loop see the key, which is
       where dialog keys are handled. */
    PostMessageA(focus ? focus : dialog, WM_KEYDOWN, key, 1 | scan << 16);
    Post(focus ? focus : dialog, WM_KEYUP, key, 1 | scan << 16 | 0xC0000000u);
  } else if (strcmp(command, "alt_key") == 0) {
    /* alt_key HWND VK: the key with Alt held, as WM_SYSKEYDOWN at the focused control */
    HWND dialog = ParseWindow(NextWord(&rest));
    UINT key = (UINT)strtoul(NextWord(&rest), NULL, 0);
    HWND focus = FocusOf(dialog);
    UINT scan = MapVirtualKeyA(key, 0);
    /* Bit 29 says that Alt is down while the key is pressed. */
    Post(focus ? focus : dialog, WM_SYSKEYDOWN, key, 1 | scan << 16 | 0x20000000u);
  } else if (strcmp(command, "sysclose") == 0) {
    /* what the title bar's close button and the system menu send */
    Post(ParseWindow(NextWord(&rest)), WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (strcmp(command, "mutex") == 0) {
    /* Opens the mutex without ever creating it, so asking cannot change the answer. The handle is
       closed at once, as an open one would keep the mutex in existence after the program has
       ended. */
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, rest);
    printf("mutex %d\n", mutex ? 1 : 0);
    if (mutex) CloseHandle(mutex);
  } else if (strcmp(command, "file_dialog") == 0) {
    /* file_dialog MS OWNER: the open-file dialog owned by OWNER, and its facts */
    int timeout = atoi(NextWord(&rest));
    HWND owner = ParseWindow(NextWord(&rest));
    /* The owner tells this dialog from one with the same caption that belongs to another window. */
    HWND found = FindVisible("Choose SID File", owner, timeout, NULL);
    printf("file_dialog %lx\n", (unsigned long)(UINT_PTR)found);
  } else if (strcmp(command, "choose_file") == 0) {
    /* choose_file FILE_DIALOG PATH: type the name and press Open */
    HWND dialog = ParseWindow(NextWord(&rest));
    HWND field = FileNameField(dialog);
    DWORD_PTR ignored;
    if (!field) {
      puts("error no file name field");
      return;
    }
    /* Sent, not posted: the name is in the field before the click on Open is queued. The click
       itself is posted, so the probe does not wait for what the dialog does next. */
    SendMessageTimeoutA(field, WM_SETTEXT, 0, (LPARAM)rest, SMTO_NORMAL, SendTimeoutMs, &ignored);
    Post(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  } else if (strcmp(command, "cancel_file") == 0) {
    Post(GetDlgItem(ParseWindow(NextWord(&rest)), IDCANCEL), BM_CLICK, 0, 0);
  } else if (strcmp(command, "resources") == 0) {
    ShowResources(rest);
  } else if (strcmp(command, "quit") == 0) {
    puts("bye");
    /* Needed here because ExitProcess does not return to the flush in main. */
    fflush(stdout);
    ExitProcess(0);
  } else {
    /* Any other line, an empty one included, still gets one answer, so the caller never waits in
       vain. */
    printf("error unknown command %s\n", command);
  }
}

int main(void) {
  char line[LineChars];
  while (fgets(line, sizeof line, stdin)) {
    /* Strips LF or CRLF, and does no harm to a last line that has neither. */
    line[strcspn(line, "\r\n")] = 0;
    Run(line);
    /* Output to a pipe is buffered; without the flush the caller would wait for an answer that is
       still held here. */
    fflush(stdout);
  }
  return 0;
}
