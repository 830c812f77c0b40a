// SpriteNumber: what balloon words mean as forms. A first line "name=" asks a question, a first
// line "key=value" is a value a check box ticks; typed answers are kept in full-width letters
// and digits as the desktop player keeps them.
var SpriteNumber = {
  firstLine: function (words) {
    var p = words.indexOf(LINE_JOIN);
    return p >= 0 ? words.substring(0, p) : words;
  },
  hasEqualsAfterStart: function (line) {
    var eq = line.indexOf("=");
    return eq > 0;
  },
  isQuestion: function (line) {
    return line.indexOf("http") < 0 && SpriteNumber.hasEqualsAfterStart(line) && line.indexOf("=") === line.length - 1;
  },
  isValue: function (line) {
    return line.indexOf("http") < 0 && SpriteNumber.hasEqualsAfterStart(line) && line.indexOf("=") < line.length - 1;
  },
  // ASCII letters, digits and signs to their full-width forms; a space to the ideographic space.
  toFullWidth: function (text) {
    var out = "";
    for (var i = 0; i < text.length; i++) {
      var c = text.charCodeAt(i);
      if (c === 0x20) out += "\u3000";
      else if (c > 0x20 && c < 0x7F) out += String.fromCharCode(c + 0xFEE0);
      else out += text[i];
    }
    return out;
  },
  joinNonEmpty: function (parts) {
    return parts.filter(function (p) { return p !== ""; }).join("&");
  }
};
