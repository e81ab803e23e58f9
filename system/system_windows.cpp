// The tools' system calls on Windows: CreateFileW and GetFileInformationByHandle
// for a file's kind and identity, GetFinalPathNameByHandleW for links,
// CREATE_NEW temporary files, FlushFileBuffers, MoveFileExW, LockFileEx, the console's
// control handler, the affinity mask, the command line as it was typed
// (CommandLineToArgvW), the environment and the program's own path. Paths
// are UTF-8 inside the programs and turned into wide text here, at the one
// edge where they meet Windows, so that a name holds any letters.
#include "system/system.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <vector>

namespace {

void (*forced_end_hook)() = nullptr;
SRWLOCK table_lock = SRWLOCK_INIT;

// A UTF-8 path as the wide calls take it.
std::wstring wide(const char* path) { return wide_text(path); }

// The command line's arguments in UTF-8 (typed_arguments), and the first
// that had no exact UTF-8 form.
std::vector<std::string> typed_texts;
std::vector<char*> typed_pointers;
int first_inexact = 0;

// The system's text for an error code, without its closing period and line end.
std::string error_text(DWORD code)
{
    wchar_t buffer[512];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, 512, nullptr);
    while (n > 0 && (buffer[n - 1] == L'\n' || buffer[n - 1] == L'\r' || buffer[n - 1] == L' ' || buffer[n - 1] == L'.'))
        --n;
    if (n == 0)
        return "error " + std::to_string(code);
    buffer[n] = L'\0';
    return utf8_text(buffer);
}

// Opens path for its attributes only (no data read, so never waits), through links.
HANDLE open_for_attributes(const std::wstring& path)
{
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

BOOL WINAPI on_console_control(DWORD)
{
    // Held until the process ends, so no temporary file is made after the clean-up.
    AcquireSRWLockExclusive(&table_lock);
    if (forced_end_hook)
        forced_end_hook();
    return FALSE; // the default handler ends the process
}

} // namespace

std::wstring wide_text(const std::string& text)
{
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, &w[0], n);
    return w;
}

std::string utf8_text(const wchar_t* text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return std::string();
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

bool environment_value(const char* name, std::string& value)
{
    const std::wstring key = wide_text(name);
    std::wstring buffer(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableW(key.c_str(), &buffer[0], static_cast<DWORD>(buffer.size()));
        if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return false;
        if (n < buffer.size()) {
            buffer.resize(n);
            value = utf8_text(buffer.c_str());
            return true;
        }
        buffer.assign(n, L'\0'); // n counts the closing null when the buffer was short
    }
}

std::string own_program_path()
{
    // GetModuleFileNameW cuts a long path to the buffer, so the buffer grows until it holds it.
    std::wstring buffer(MAX_PATH, L'\0');
    while (buffer.size() <= 32768) {
        const DWORD n = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return std::string();
        if (n < buffer.size()) {
            buffer.resize(n);
            return utf8_text(buffer.c_str());
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::string();
}

path_status status_of(const char* path)
{
    path_status s;
    const std::wstring w = wide(path);
    const DWORD attributes = GetFileAttributesW(w.c_str());
    s.link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    HANDLE h = open_for_attributes(w);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (s.link) {
            s.dangling = true;
            s.dangling_reason = error_text(code);
            s.kind = path_kind::other;
        } else if (attributes != INVALID_FILE_ATTRIBUTES) {
            s.kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? path_kind::folder : path_kind::regular;
        }
        return s;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        s.kind = path_kind::other;
    } else if (GetFileInformationByHandle(h, &info)) {
        s.kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? path_kind::folder : path_kind::regular;
        s.volume = info.dwVolumeSerialNumber;
        s.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    } else {
        s.kind = path_kind::other;
    }
    CloseHandle(h);
    return s;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool same_name(const std::string& a, const std::string& b)
{
    return CompareStringOrdinal(wide(a.c_str()).c_str(), -1, wide(b.c_str()).c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool resolve_links(const char* path, std::string& real, std::string& reason)
{
    HANDLE h = open_for_attributes(wide(path));
    if (h == INVALID_HANDLE_VALUE) {
        reason = error_text(GetLastError());
        return false;
    }
    wchar_t buffer[32768];
    const DWORD n = GetFinalPathNameByHandleW(h, buffer, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    const DWORD code = GetLastError();
    CloseHandle(h);
    if (n == 0 || n >= 32768) {
        reason = error_text(code);
        return false;
    }
    const wchar_t* name = buffer;
    const bool unc = std::wcsncmp(name, L"\\\\?\\UNC\\", 8) == 0;
    if (unc)
        name += 7;
    else if (std::wcsncmp(name, L"\\\\?\\", 4) == 0)
        name += 4;
    const std::string found = utf8_text(name);
    real = unc ? "\\" + found : found;
    return true;
}

std::string full_path(const char* path)
{
    const std::wstring given = wide(path);
    std::wstring full(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
        if (n == 0)
            return path;
        if (n < full.size()) {
            full.resize(n);
            return utf8_text(full.c_str());
        }
        full.assign(n, L'\0');
    }
    return path;
}

bool make_folders(const std::string& dir, unsigned mode, std::string& reason)
{
    if (dir.empty())
        return true;
    const DWORD attributes = GetFileAttributesW(wide(dir.c_str()).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return true;
        reason = std::strerror(ENOTDIR);
        return false;
    }
    std::size_t slash = std::string::npos;
    for (std::size_t i = 0; i < dir.size(); ++i)
        if (is_separator(dir[i]))
            slash = i;
    if (slash != std::string::npos && slash > 0 && !make_folders(dir.substr(0, slash), mode, reason))
        return false;
    if (CreateDirectoryW(wide(dir.c_str()).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return true;
    reason = error_text(GetLastError());
    return false;
}

std::FILE* make_temp_file(std::string& temp, const char*, std::string& reason)
{
    // The folder's permissions are inherited, as for any new file on Windows.
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::size_t at = temp.size() - 6;
    unsigned long long seed = GetTickCount64() * 2654435761ull ^ GetCurrentProcessId() * 40503ull;
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        unsigned long long bits = seed >> 16;
        for (int k = 0; k < 6; ++k, bits /= 36)
            temp[at + static_cast<std::size_t>(k)] = digits[bits % 36];
        // Others may delete it while it is open: so can the clean-up of a
        // Ctrl-C, which runs while the stream is still being written.
        HANDLE h = CreateFileW(wide(temp.c_str()).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
                continue;
            reason = error_text(code);
            temp.clear();
            return nullptr;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
        std::FILE* stream = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
        if (!stream) {
            reason = std::strerror(errno);
            if (fd >= 0)
                _close(fd);
            else
                CloseHandle(h);
            DeleteFileW(wide(temp.c_str()).c_str());
            temp.clear();
        }
        return stream;
    }
    reason = error_text(ERROR_FILE_EXISTS);
    temp.clear();
    return nullptr;
}

bool sync_file(std::FILE* stream, std::string& reason)
{
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (h != INVALID_HANDLE_VALUE && FlushFileBuffers(h))
        return true;
    reason = error_text(GetLastError());
    return false;
}

bool replace_file(const std::string& from, const std::string& to, std::string& reason)
{
    if (MoveFileExW(wide(from.c_str()).c_str(), wide(to.c_str()).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = error_text(GetLastError());
    return false;
}

file_lock lock_file(const char* path, int wait_ms, std::string& reason, bool (*stop)())
{
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = error_text(GetLastError());
        return no_lock;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        reason = "not a regular file";
        CloseHandle(h);
        return no_lock;
    }
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        OVERLAPPED at{};
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return reinterpret_cast<file_lock>(h);
        const DWORD code = GetLastError();
        if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) {
            reason = error_text(code);
            CloseHandle(h);
            return no_lock;
        }
        if (GetTickCount64() - start >= static_cast<ULONGLONG>(wait_ms)) {
            reason = "still locked by another program after " + std::to_string(wait_ms) + " ms";
            CloseHandle(h);
            return no_lock;
        }
        if (stop && stop()) {
            reason = "still locked by another program when the game was asked to end";
            CloseHandle(h);
            return no_lock;
        }
        Sleep(2);
    }
}

void unlock_file(file_lock lock)
{
    if (lock == no_lock)
        return;
    HANDLE h = reinterpret_cast<HANDLE>(lock);
    OVERLAPPED at{};
    UnlockFileEx(h, 0, 1, 0, &at);
    CloseHandle(h);
}

void remove_temp_file(const char* path) { DeleteFileW(wide(path).c_str()); }

void remove_made_folder(const char* path) { RemoveDirectoryW(wide(path).c_str()); }

void typed_arguments(int& argc, char**& argv)
{
    int count = 0;
    wchar_t** typed = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!typed)
        return; // the C runtime's own arguments, then
    typed_texts.clear();
    for (int i = 0; i < count; ++i) {
        // An unpaired surrogate has no UTF-8 form: the strict conversion refuses it.
        if (i > 0 && first_inexact == 0 &&
            WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, typed[i], -1, nullptr, 0, nullptr, nullptr) == 0)
            first_inexact = i;
        typed_texts.push_back(utf8_text(typed[i]));
    }
    LocalFree(typed);
    typed_pointers.clear();
    for (std::string& text : typed_texts)
        typed_pointers.push_back(&text[0]);
    typed_pointers.push_back(nullptr);
    argc = count;
    argv = typed_pointers.data();
}

int first_inexact_argument() { return first_inexact; }

void prepare_standard_streams()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void on_forced_end(void (*clean_up)())
{
    forced_end_hook = clean_up;
    SetConsoleCtrlHandler(on_console_control, TRUE);
}

void hold_forced_end() { AcquireSRWLockExclusive(&table_lock); }

void release_forced_end() { ReleaseSRWLockExclusive(&table_lock); }

int usable_cores()
{
    DWORD_PTR process = 0, system = 0;
    int n = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process; process &= process - 1)
            ++n;
    return n < 1 ? 1 : n;
}

// Windows has no FIFO that an open could wait on: the file is opened in binary
// mode (the C library's default is text) and, for open_kinds::files, refused
// unless it is a regular file.
int open_for_reading(const char* path, open_kinds kinds, int& error)
{
    const int fd = _wopen(wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0) {
        error = errno;
        _close(fd);
        return -1;
    }
    if (kinds == open_kinds::files && (st.st_mode & _S_IFMT) != _S_IFREG) {
        error = not_a_regular_file;
        _close(fd);
        return -1;
    }
    return fd;
}

void close_file(int fd) { _close(fd); }

bool status_of_open_file(int fd, open_file_status& status, int& error)
{
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0) {
        error = errno;
        return false;
    }
    status.folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
    status.regular_size = (st.st_mode & _S_IFMT) == _S_IFREG ? static_cast<long long>(st.st_size) : -1;
    return true;
}

long read_some(int fd, void* dest, std::size_t size)
{
    // At most 1 GiB a call: _read takes an unsigned int count.
    return _read(fd, dest, static_cast<unsigned>(std::min<std::size_t>(size, std::size_t{1} << 30)));
}
