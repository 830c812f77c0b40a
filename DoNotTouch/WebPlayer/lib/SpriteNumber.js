// SpriteNumber: what balloon words mean as forms. A first line "name=" asks a question, a first
// line "key=value" is a value a check box ticks; typed answers are kept in full-width letters
// and digits as the desktop player keeps them.
(function (Varirer) {
"use strict";
var LINE_JOIN = Varirer.LINE_JOIN;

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
  // The full-width forms, as the desktop stores typed answers: printable ASCII to the full-width
  // block, the space to the ideographic space, half-width katakana (a voiced or semi-voiced mark
  // joined to its kana) to full-width katakana.
  toFullWidth: function (text) {
    var kana = "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
    var others = { 0xFFE8: "\u2502", 0xFFE9: "\u2190", 0xFFEA: "\u2191", 0xFFEB: "\u2192",
                   0xFFEC: "\u2193", 0xFFED: "\u25A0", 0xFFEE: "\u25CB" };
    var takesVoiced = function (k) {
      var c = k.charCodeAt(0);
      return (c >= 0x30AB && c <= 0x30C8 && (c - 0x30AB) % 2 === 0 && c !== 0x30C3) ||
        c === 0x30C4 || c === 0x30C6 || c === 0x30C8 ||
        (c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 === 0) || c === 0x30A6;
    };
    var takesSemiVoiced = function (k) {
      var c = k.charCodeAt(0);
      return c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 === 0;
    };
    var out = "";
    for (var i = 0; i < text.length; i++) {
      var c = text.charCodeAt(i);
      if (c === 0x20) {
        out += "\u3000";
      } else if (c > 0x20 && c < 0x7F) {
        out += String.fromCharCode(c + 0xFEE0);
      } else if (c >= 0xFF61 && c <= 0xFF9F) {
        var wide = kana[c - 0xFF61], next = text.charCodeAt(i + 1);
        if (next === 0xFF9E && takesVoiced(wide)) {
          wide = wide === "ウ" ? "ヴ" : String.fromCharCode(wide.charCodeAt(0) + 1);
          i++;
        } else if (next === 0xFF9F && takesSemiVoiced(wide)) {
          wide = String.fromCharCode(wide.charCodeAt(0) + 2);
          i++;
        }
        out += wide;
      } else if (others[c]) {
        out += others[c];
      } else {
        out += text[i];
      }
    }
    return out;
  },
  joinNonEmpty: function (parts) {
    return parts.filter(function (p) { return p !== ""; }).join("&");
  }
};

Varirer.SpriteNumber = SpriteNumber;
})(window.Varirer = window.Varirer || {});
