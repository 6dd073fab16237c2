// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The elements of an SVG picture as the tests read them back.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace blindscan_e2e {

// The attributes of each <TAG class="CLS" ...> element, in document order,
// with "body" the text after its opening tag and, for a <rect>, "title" the
// text of the <title> that follows it.
inline std::vector<std::map<std::string, std::string>> svg_elements(const std::string& svg,
                                                                    const std::string& tag,
                                                                    const std::string& cls) {
  std::vector<std::map<std::string, std::string>> found;
  const std::string start = "<" + tag + " class=\"" + cls + "\"";
  for (size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    const size_t head_end = svg.find('>', at);
    const std::string head = svg.substr(at, head_end - at);
    std::map<std::string, std::string> attributes;
    for (size_t eq = head.find("=\""); eq != std::string::npos; eq = head.find("=\"", eq + 2)) {
      const size_t name_start = head.rfind(' ', eq) + 1;
      attributes[head.substr(name_start, eq - name_start)] =
          head.substr(eq + 2, head.find('"', eq + 2) - eq - 2);
    }
    const size_t body = head_end + 1;
    attributes["body"] = svg.substr(body, svg.find('<', body) - body);
    const size_t title = svg.find("<title>", at);
    if (tag == "rect" && title != std::string::npos) {
      attributes["title"] = svg.substr(title + 7, svg.find("</title>", title) - title - 7);
    }
    found.push_back(attributes);
  }
  return found;
}

}  // namespace blindscan_e2e
