/*
 * Quavette demo, C version: one dialog that plays the tune built into the
 * program's resources, opens .sid files, steps through the songs of a
 * multi-song tune, pauses, stops and plays again, and shows the tune's
 * header information.
 *
 * This is the library's example for C programmers: it uses nothing but the
 * seven control operations and TuneInfo from quavette.h. Every call is
 * made from the dialog's thread, as the library requires. Only one
 * instance runs at a time, marked by a named mutex.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commdlg.h>

#include "demo_ids.h"
#include "quavette.h"

enum {
  FileNameChars = 260,
  TuneTextChars = 32,
  /* The longest info text is 261 characters. */
  TextChars = 288
};

static const char MutexName[] = "QUAVETTE_PLAYER_DEMO_C";

typedef struct DemoState {
  HINSTANCE instance;
  HWND dialog;
  BYTE song_number; /* 1-based, as shown; 0 when the tune's default song is 0 */
  BYTE playing;     /* the output runs or is paused; cleared by Stop */
  BYTE paused;      /* the Pause button last paused the output */
  char text[TextChars];
} DemoState;

static DemoState demo_state;

/* A header text may fill all 32 bytes with no zero after it. */
static void CopyTuneText(const char *field, char *out) {
  int i = 0;
  while (i < TuneTextChars && field[i] != 0) {
    out[i] = field[i];
    ++i;
  }
  out[i] = 0;
}

static void ShowTuneInfo(void) {
  char name[TuneTextChars + 1];
  char author[TuneTextChars + 1];
  char copyright[TuneTextChars + 1];
  unsigned data_size = tune_info.data_size;
  unsigned blocks = data_size / 256 + (data_size % 256 != 0);

  wsprintfA(demo_state.text, "%d", demo_state.song_number);
  SetWindowTextA(GetDlgItem(demo_state.dialog, SongNumberId), demo_state.text);

  CopyTuneText(tune_info.name, name);
  CopyTuneText(tune_info.author, author);
  CopyTuneText(tune_info.copyright, copyright);
  wsprintfA(demo_state.text,
            " Load addr :\t$%04X\n Init addr :\t$%04X\n Play addr :\t$%04X\n"
            " Data size:\t%d bytes (%d blocks)\n Num songs :\t%d\n"
            " Default song :\t%d\n Name :\t\t%s\n Author :\t%s\n Copyright :\t%s",
            tune_info.load_address, tune_info.init_address, tune_info.play_address,
            data_size, blocks, tune_info.song_count, tune_info.default_song,
            name, author, copyright);
  SetWindowTextA(GetDlgItem(demo_state.dialog, InfoTextId), demo_state.text);
}

static void ShowPauseState(void) {
  SetWindowTextA(GetDlgItem(demo_state.dialog, PauseButtonId),
                 demo_state.paused ? "Resume" : "Pause");
}

/*
 * Reads the whole chosen file into a fresh block. Returns 0, with nothing
 * left allocated, when the file cannot be read whole or holds no image the
 * player would load: such a file must not cost the user the tune in play.
 */
static HGLOBAL ReadTuneFile(const char *file_name, DWORD *size) {
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  HGLOBAL block;
  HANDLE file;
  DWORD read = 0;
  BOOL complete;

  if (!GetFileAttributesExA(file_name, GetFileExInfoStandard, &attributes)) return 0;
  if (attributes.nFileSizeHigh != 0 || attributes.nFileSizeLow == 0) return 0;
  *size = attributes.nFileSizeLow;

  block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, *size);
  if (!block) return 0;
  file = CreateFileA(file_name, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    GlobalFree(block);
    return 0;
  }
  complete = ReadFile(file, (void *)block, *size, &read, NULL) && read == *size;
  CloseHandle(file);
  if (!complete || !PlayerValidateImage((const void *)block, *size)) {
    GlobalFree(block);
    return 0;
  }
  return block;
}

static void OpenTuneFile(void) {
  char file_name[FileNameChars];
  OPENFILENAMEA request;
  HGLOBAL block;
  DWORD size = 0;

  ZeroMemory(file_name, sizeof file_name);
  ZeroMemory(&request, sizeof request);
  /* The 76-byte form of the record, without the Windows 2000 fields. */
  request.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  request.hwndOwner = demo_state.dialog;
  request.lpstrFilter = "SID Files (*.sid)\0*.sid\0";
  request.lpstrFile = file_name;
  request.nMaxFile = FileNameChars - 1;
  request.lpstrTitle = "Choose SID File";
  request.Flags = OFN_LONGNAMES | OFN_EXPLORER | OFN_NONETWORKBUTTON | OFN_FILEMUSTEXIST |
                  OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&request)) return;

  block = ReadTuneFile(file_name, &size);
  if (!block) return;
  /* The player keeps its own copy of the image. */
  PlayerOpen((const void *)block, size, 1, 1, 0);
  GlobalFree(block);

  demo_state.playing = 1;
  /* The player starts a fresh output, never a paused one. */
  demo_state.paused = 0;
  ShowPauseState();
  demo_state.song_number = tune_info.default_song;
  ShowTuneInfo();
}

static void StartDialog(HWND dialog) {
  HANDLE running = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, MutexName);
  if (running) {
    /* Another instance plays: end before the dialog is ever shown. */
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    return;
  }
  /* Held as a marker until the process ends. */
  CreateMutexA(NULL, FALSE, MutexName);

  demo_state.dialog = dialog;
  SendMessageA(dialog, WM_SETICON, ICON_SMALL,
               (LPARAM)LoadIconA(demo_state.instance, MAKEINTRESOURCEA(IconId)));
  PlayerOpen(MAKEINTRESOURCEA(BuiltInTuneId), 0, 0, 1, 0);
  demo_state.song_number = tune_info.default_song;
  demo_state.playing = 1;
  ShowTuneInfo();
}

/* The whole wParam is compared, so only click notifications (code 0) act. */
static void HandleCommand(WPARAM command) {
  switch (command) {
    case ExitButtonId:
      SendMessageA(demo_state.dialog, WM_CLOSE, 0, 0);
      break;
    case OpenButtonId:
      OpenTuneFile();
      break;
    case NextButtonId:
      if (demo_state.song_number < tune_info.song_count) {
        ++demo_state.song_number;
        PlayerSelectSong((BYTE)(demo_state.song_number - 1));
        ShowTuneInfo();
      }
      break;
    case PreviousButtonId:
      if (demo_state.song_number > 1) {
        --demo_state.song_number;
        PlayerSelectSong((BYTE)(demo_state.song_number - 1));
        ShowTuneInfo();
      }
      break;
    case PauseButtonId:
      if (demo_state.playing) {
        demo_state.paused = !demo_state.paused;
        if (demo_state.paused) {
          PlayerPause();
        } else {
          PlayerResume();
        }
        ShowPauseState();
      }
      break;
    case StopButtonId:
      if (demo_state.playing) {
        PlayerStop();
        demo_state.playing = 0;
      }
      break;
    case PlayButtonId:
      if (!demo_state.playing) {
        PlayerPlay();
        demo_state.playing = 1;
      }
      break;
    default:
      break;
  }
}

INT_PTR CALLBACK DemoDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      StartDialog(window);
      /* TRUE: the system focuses the first tab stop, Exit. */
      return TRUE;
    case WM_COMMAND:
      HandleCommand(wparam);
      return TRUE;
    case WM_CLOSE:
      PlayerClose();
      EndDialog(window, 0);
      return TRUE;
    case WM_LBUTTONDOWN:
      /* A press anywhere but on a button moves the window like its title bar. */
      SendMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, lparam);
      return TRUE;
    default:
      return FALSE;
  }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  (void)previous;
  (void)command_line;
  (void)show;
  demo_state.instance = instance;
  DialogBoxParamA(instance, MAKEINTRESOURCEA(DialogTemplateId), NULL, DemoDialogProc, 0);
  ExitProcess(0);
}
