/*
 * Writes PDF bytes to a temporary file, runs an outside program on it in a child process and
 * returns what that printed. The two text readers pass the output through stripSpaces, while the
 * font listing keeps its spacing. A failed pipe or a program that cannot be run gives an empty
 * string, not an error.
 */
#include "pdf_tools.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>

namespace svctest {

std::string runOnFile(const std::string& program, const std::vector<std::string>& args, const std::string& bytes)
{
    std::random_device rd;
    auto path = std::filesystem::temp_directory_path() / ("mintora-pdf-" + std::to_string(rd()) + ".pdf");
    {
        // The inner scope closes the stream, so the bytes are written out before the child opens
        // the file.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back(path.string());
        if (program == "pdftotext") {
            // pdftotext would write a text file beside its input; "-" sends the text to standard
            // output instead.
            all.push_back("-");
        }
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
        output.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    // Reaped only after the output is drained: a child with more to print than the pipe holds
    // would otherwise never end.
    waitpid(pid, nullptr, 0);
    std::filesystem::remove(path);
    return output;
}

std::string stripSpaces(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            out += c;
        }
    }
    return out;
}

std::string pdfText(const std::string& pdf)
{
    return stripSpaces(runOnFile("pdftotext", {"-enc", "UTF-8"}, pdf));
}

std::string pdfRows(const std::string& pdf)
{
    return stripSpaces(runOnFile("pdftotext", {"-layout", "-enc", "UTF-8"}, pdf));
}

std::string pdfFonts(const std::string& pdf)
{
    return runOnFile("pdffonts", {}, pdf);
}

}  // namespace svctest
