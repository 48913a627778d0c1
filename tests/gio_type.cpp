// Prints the type GIO gives each file named on the command line, a line
// each, as file managers and thumbnail services ask for it: by the file's
// name and its first bytes. "(no answer)" where GIO gives none.
#include <gio/gio.h>

#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    GFile* file = g_file_new_for_path(argv[i]);
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    std::puts(info ? g_file_info_get_content_type(info) : "(no answer)");
    if (info) g_object_unref(info);
    g_object_unref(file);
  }
  return 0;
}
