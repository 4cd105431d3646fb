// What a Windows screen reader is given of the program's window: a small UI Automation client.
//   uia_client TITLE_PREFIX STEP...
// Finds the top-level window whose title starts with TITLE_PREFIX, listens for focus changes
// (printed as they come, "focus" lines) and for notifications, what a screen reader speaks away
// from the focus ("notification" lines: kind, control type id, the text, the raising element's
// AutomationId; "no notifications" on standard error where UI Automation cannot tell them), and
// runs the steps in order:
//   tree          every element under the window: "element" lines
//   key:NAME      presses a key where the focus is (tab, down, up, enter, space, escape,
//                 backspace, a; after shift+ or ctrl+ as well)
//   text:TEXT     types TEXT (UTF-8) as characters
//   wait:MS       waits
//   dialog:TITLE  every element of the top-level window titled exactly TITLE: "dialog" lines
// A line is tab-separated: kind, control type id, name, AutomationId, class name, whether it has
// the keyboard focus (1 or 0). Names are UTF-8. Exit status 2 where the window or UI Automation
// is not there.
#define INITGUID
#include <windows.h>
#include <shellapi.h>
#include <ole2.h>
#include <uiautomation.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex printing;

std::string utf8(const wchar_t* text, int length = -1) {
    if (!text) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    if (length < 0 && !out.empty()) out.pop_back();  // the terminator
    return out;
}

std::wstring wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(size > 0 ? size : 0, L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
    if (!out.empty()) out.pop_back();
    return out;
}

// Tabs and line ends in a name would split the line.
std::string field(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// One property as Wine's client gives it: GetCurrentPropertyValueEx (the plain form is missing).
VARIANT property(IUIAutomationElement* element, PROPERTYID id) {
    VARIANT value;
    VariantInit(&value);
    if (FAILED(element->GetCurrentPropertyValueEx(id, TRUE, &value))) VariantInit(&value);
    return value;
}

std::string text(IUIAutomationElement* element, PROPERTYID id) {
    VARIANT value = property(element, id);
    std::string out = value.vt == VT_BSTR ? utf8(value.bstrVal, int(SysStringLen(value.bstrVal))) : std::string();
    VariantClear(&value);
    return field(out);
}

long number(IUIAutomationElement* element, PROPERTYID id) {
    VARIANT value = property(element, id);
    long out = value.vt == VT_I4 ? value.lVal : value.vt == VT_BOOL ? (value.boolVal ? 1 : 0) : 0;
    VariantClear(&value);
    return out;
}

void print(const char* kind, IUIAutomationElement* element) {
    const std::string line = std::string(kind) + "\t" + std::to_string(number(element, UIA_ControlTypePropertyId)) +
                             "\t" + text(element, UIA_NamePropertyId) + "\t" + text(element, UIA_AutomationIdPropertyId) +
                             "\t" + text(element, UIA_ClassNamePropertyId) + "\t" +
                             std::to_string(number(element, UIA_HasKeyboardFocusPropertyId)) + "\n";
    std::lock_guard<std::mutex> lock(printing);
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

class FocusPrinter : public IUIAutomationFocusChangedEventHandler {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&references_); }  // lives in main
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IUIAutomationFocusChangedEventHandler) {
            *object = static_cast<IUIAutomationFocusChangedEventHandler*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement* sender) override {
        if (sender) print("focus", sender);
        return S_OK;
    }

private:
    LONG references_ = 1;
};

class NotificationPrinter : public IUIAutomationNotificationEventHandler {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&references_); }  // lives in main
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IUIAutomationNotificationEventHandler) {
            *object = static_cast<IUIAutomationNotificationEventHandler*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE HandleNotificationEvent(IUIAutomationElement* sender, NotificationKind, NotificationProcessing,
                                                      BSTR displayString, BSTR) override {
        const std::string line = "notification\t" + std::to_string(sender ? number(sender, UIA_ControlTypePropertyId) : 0) +
                                 "\t" + field(utf8(displayString, int(SysStringLen(displayString)))) + "\t" +
                                 (sender ? text(sender, UIA_AutomationIdPropertyId) : std::string()) + "\n";
        std::lock_guard<std::mutex> lock(printing);
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
        return S_OK;
    }

private:
    LONG references_ = 1;
};

struct Search {
    std::wstring title;
    bool exact;
    HWND found = nullptr;
};

BOOL CALLBACK matchTitle(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 511);
    const std::wstring shown(title);
    if (IsWindowVisible(window) && (search->exact ? shown == search->title : shown.rfind(search->title, 0) == 0)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND findWindow(const std::string& title, bool exact, int waitMs) {
    Search search{wide(title), exact};
    for (int waited = 0; waited <= waitMs; waited += 200) {
        EnumWindows(matchTitle, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(200);
    }
    return nullptr;
}

void tree(IUIAutomation* automation, HWND window, const char* kind) {
    IUIAutomationElement* root = nullptr;
    if (FAILED(automation->ElementFromHandle(window, &root)) || !root) return;
    print(kind, root);
    IUIAutomationCondition* all = nullptr;
    IUIAutomationElementArray* found = nullptr;
    if (SUCCEEDED(automation->CreateTrueCondition(&all)) &&
        SUCCEEDED(root->FindAll(TreeScope_Descendants, all, &found)) && found) {
        int length = 0;
        found->get_Length(&length);
        for (int i = 0; i < length; ++i) {
            IUIAutomationElement* element = nullptr;
            if (SUCCEEDED(found->GetElement(i, &element)) && element) {
                print(kind, element);
                element->Release();
            }
        }
        found->Release();
    }
    if (all) all->Release();
    root->Release();
}

void sendKey(WORD key, WORD modifier) {
    std::vector<INPUT> inputs;
    const auto add = [&inputs](WORD code, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    if (modifier) add(modifier, false);
    add(key, false);
    add(key, true);
    if (modifier) add(modifier, true);
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

void sendText(const std::wstring& text) {
    for (wchar_t c : text) {
        INPUT input[2]{};
        input[0].type = input[1].type = INPUT_KEYBOARD;
        input[0].ki.wScan = input[1].ki.wScan = WORD(c);
        input[0].ki.dwFlags = KEYEVENTF_UNICODE;
        input[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
        Sleep(30);
    }
}

}  // namespace

int main() {
    // The steps as given, whatever the console's code page: 月 does not pass through char*.
    int argc = 0;
    wchar_t** wideArgs = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!wideArgs || argc < 2) return 2;
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(utf8(wideArgs[i]));
    LocalFree(wideArgs);
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 2;
    IUIAutomation* automation = nullptr;
    if (FAILED(CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                                reinterpret_cast<void**>(&automation))) || !automation) {
        std::fputs("no UI Automation\n", stderr);
        return 2;
    }
    const HWND window = findWindow(args[1], false, 60000);
    if (!window) {
        std::fprintf(stderr, "no window titled %s...\n", args[1].c_str());
        return 2;
    }
    SetForegroundWindow(window);  // the keys go where the user's would
    FocusPrinter focus;
    automation->AddFocusChangedEventHandler(nullptr, &focus);
    NotificationPrinter notifications;
    IUIAutomation5* automation5 = nullptr;
    IUIAutomationElement* root = nullptr;
    HRESULT listening = E_NOINTERFACE;
    if (SUCCEEDED(automation->QueryInterface(IID_IUIAutomation5, reinterpret_cast<void**>(&automation5))) && automation5 &&
        SUCCEEDED(automation->ElementFromHandle(window, &root)) && root)
        listening = automation5->AddNotificationEventHandler(root, TreeScope_Subtree, nullptr, &notifications);
    if (FAILED(listening)) std::fprintf(stderr, "no notifications: 0x%08lx\n", static_cast<unsigned long>(listening));
    for (int i = 2; i < argc; ++i) {
        const std::string& step = args[i];
        {
            std::lock_guard<std::mutex> lock(printing);
            std::printf("step\t%s\n", step.c_str());
            std::fflush(stdout);
        }
        if (step == "tree") {
            tree(automation, window, "element");
        } else if (step.rfind("dialog:", 0) == 0) {
            if (const HWND dialog = findWindow(step.substr(7), true, 10000)) tree(automation, dialog, "dialog");
        } else if (step.rfind("wait:", 0) == 0) {
            Sleep(DWORD(std::atoi(step.c_str() + 5)));
        } else if (step.rfind("text:", 0) == 0) {
            sendText(wide(step.substr(5)));
        } else if (step.rfind("key:", 0) == 0) {
            std::string key = step.substr(4);
            WORD modifier = 0;
            if (key.rfind("shift+", 0) == 0) modifier = VK_SHIFT, key = key.substr(6);
            if (key.rfind("ctrl+", 0) == 0) modifier = VK_CONTROL, key = key.substr(5);
            const WORD code = key == "tab" ? VK_TAB : key == "down" ? VK_DOWN : key == "up" ? VK_UP
                            : key == "enter" ? VK_RETURN : key == "space" ? VK_SPACE : key == "escape" ? VK_ESCAPE
                            : key == "backspace" ? VK_BACK : key == "a" ? WORD('A') : 0;
            if (code) sendKey(code, modifier);
        }
    }
    automation->RemoveAllEventHandlers();
    if (root) root->Release();
    if (automation5) automation5->Release();
    automation->Release();
    CoUninitialize();
    return 0;
}
