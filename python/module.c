/* SPDX-License-Identifier: MIT */
/* The Python module `inifile` over the C library: one binary for every
 * Python 3 from 3.9 on (the limited API), and nothing beyond Python itself.
 * Every text handed out is copied into a Python str (UTF-8, with
 * surrogateescape for bytes that are not), so that no view of the store's
 * records outlives them; a section is looked up by its name at each use,
 * a block (SECTION_BLOCKS) by its name and index. */
#define Py_LIMITED_API 0x03090000
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <errno.h>
#include <limits.h>
#include <string.h>

#include <inifile/inifile.h>

/* ---- The module's types and classes, made once at import ----------------- */

static PyObject* ini_py_store_type;
/* The statics of this group are filled in by PyInit__inifile and used below without a null check.
   Beside the reference that the module takes for itself, the static keeps one of its own, so
   deleting a name from the module in Python leaves these pointers valid. */
static PyObject* ini_py_section_type;
/* Called with a library reason number to get the member for it; see ini_py_reason. */
static PyObject* ini_py_reason_enum;
/* Root of the error classes. FileError and its three subclasses also derive from the matching
   OSError classes, ParseError and RefusedError from ValueError, and NoMemoryError from
   MemoryError, so callers may catch either family. ini_py_error_class picks among them. */
static PyObject* ini_py_error;
static PyObject* ini_py_file_error;
static PyObject* ini_py_not_found_error;
static PyObject* ini_py_is_folder_error;
static PyObject* ini_py_access_error;
static PyObject* ini_py_parse_error;
static PyObject* ini_py_refused_error;
static PyObject* ini_py_memory_error;
static PyObject* ini_py_event_type;
static PyObject* ini_py_scan_type;
static PyObject* ini_py_kind_enum;
/* The EventKind members by their INI_SCAN_ number, made once: an event
 * takes one without calling the enumeration. */
static PyObject* ini_py_kind_members[INI_SCAN_BLANK + 1];

/* The Python object around one library store. It owns the store and the path and knows nothing of
   its views: a view refers to the store and not the other way round, so the two form no reference
   cycle. */
typedef struct {
    PyObject ob_base;
    /* Made by ini_py_store_new and freed by ini_py_store_dealloc. Pointers to sections and entries
       taken from it are borrowed and are used within one call alone. */
    IniStore* store;
    /* The flags the store was read with. They are kept because the walks over keys done here
       (ini_py_same_key, ini_py_section_keys) must treat letter case as the load did. */
    unsigned options;
    PyObject* path; /* str, or None for a store read from memory */
    /* Set and cleared by ini_py_save while it holds the lock, and read by ini_py_ready, so it
       needs no atomic access. */
    int saving;     /* a save runs without the interpreter lock */
    /* Blocks removed by remove_block: a block view made before one raises. */
    size_t removals;
} IniPyStore;

/* The Python object behind store[name] and the block calls. Two kinds share it, told apart by the
   block field, and most methods of a section branch on that field first. */
typedef struct {
    PyObject ob_base;
    IniPyStore* owner;
    PyObject* name;  /* str */
    PyObject* bytes; /* the name as the library takes it */
    /* 0 for a view by name (the first section of it); else 1 + the index of
     * its block among the sections of the name, looked up at each use, and
     * the owner's count of block removals when the view was made. */
    int block;
    /* Compared with the owner's count in ini_py_block_of. It has no meaning in a view by name,
       where it stays 0 from the allocation. */
    size_t removals;
} IniPySection;

/* The options used when a call gives none. The signatures in the docstrings of load, loads, scan
   and _load_layers spell out the same pair, so a change here has to be made there too. */
#define INI_PY_DEFAULT_OPTIONS (INI_READ_COMMON | INI_READ_LONG_TEXTS)

/* ---- Texts in and out ---------------------------------------------------- */

static PyObject* ini_py_str(const char* text)
{
    /* The text must be non-null and end in a NUL. A byte that is not valid UTF-8, such as a lone
       0xE9, becomes the surrogate U+DCE9, which ini_py_text_arg turns back into 0xE9, so a name or
       value read from a store can be handed back unchanged. */
    return PyUnicode_DecodeUTF8(text, (Py_ssize_t)strlen(text), "surrogateescape");
}

/* A str or None: "" is None, for the section and key of an error. */
static PyObject* ini_py_str_or_none(const char* text)
{
    /* A null pointer and an empty text come out alike, so this suits the fields of an error or
       origin but not a value, where the empty text has a meaning of its own. */
    if (text == NULL || text[0] == '\0') {
        Py_RETURN_NONE;
    }
    return ini_py_str(text);
}

static PyObject* ini_py_int_or_none(int number)
{
    /* Zero stands for an unknown line or for no system error. Lines are counted from 1 and errno
       values are positive, so no real number is lost. */
    if (number == 0) {
        Py_RETURN_NONE;
    }
    return PyLong_FromLong(number);
}

/* Calling the enumeration with a number gives its existing member, or raises ValueError for a
   number it lacks. A reason that the library reports therefore has to be listed in ini_py_reasons,
   or building the error would itself fail. */
static PyObject* ini_py_reason(int reason) { return PyObject_CallFunction(ini_py_reason_enum, "i", reason); }

/* The class of an error by its reason; `loading` tells a line that breaks a
 * rule of the format from a text that a change hands over. */
static PyObject* ini_py_error_class(int reason, int error_number, int loading)
{
    /* The returned class is borrowed from its static, so callers do not release it. */
    switch (reason) {
    case INI_REASON_FILE_NOT_FOUND:
        return ini_py_not_found_error;
    case INI_REASON_IS_FOLDER:
        return ini_py_is_folder_error;
    case INI_REASON_CANNOT_WRITE:
        return ini_py_access_error;
    case INI_REASON_CANNOT_OPEN:
    case INI_REASON_CANNOT_READ:
    case INI_REASON_WRITE_FAILED:
        /* These three reasons cover many system errors, and only the errno tells a lack of
           permission from the rest. CANNOT_OPEN with EACCES gives AccessError, while CANNOT_OPEN
           with EIO gives FileError. */
        if (error_number == EACCES || error_number == EPERM) {
            return ini_py_access_error;
        }
        return ini_py_file_error;
    case INI_REASON_NAME_TOO_LONG:
    case INI_REASON_FILE_CHANGED:
    case INI_REASON_FILE_TOO_LARGE:
        return ini_py_file_error;
    case INI_REASON_NO_MEMORY:
        return ini_py_memory_error;
    /* These two concern the store as a whole, neither a file nor a text, so they raise the base
       class itself. */
    case INI_REASON_PARTIAL_STORE:
    case INI_REASON_NO_FILE_NAME:
        return ini_py_error;
    default:
        /* What is left are the reasons about the content of a text. NUL_BYTE, for instance, is a
           ParseError when a load meets it in a file and a RefusedError when ini_py_text_arg finds
           it in an argument. */
        return loading ? ini_py_parse_error : ini_py_refused_error;
    }
}

/* Takes over the reference to value, and accepts null as a failure already reported. A call that
   makes an object can thus stand directly in the argument list, with one check for both steps. */
static int ini_py_set_attribute(PyObject* object, const char* name, PyObject* value)
{
    if (value == NULL) {
        return -1;
    }
    int result = PyObject_SetAttrString(object, name, value);
    Py_DECREF(value);
    return result;
}

/* The error of `reason`, its message the library's text for it, as a new
 * exception object; null with an error set. */
static PyObject* ini_py_make_exception(int reason, int line, const char* section, const char* key, int error_number,
                                       int loading)
{
    PyObject* cls = ini_py_error_class(reason, error_number, loading);
    /* The format N hands the new str over to the call, so nothing is left to release here. If
       making the str failed, the null makes the call fail as well, with the first error kept. */
    PyObject* error = PyObject_CallFunction(cls, "N", ini_py_str(ini_reason_text(reason)));
    if (error == NULL) {
        return NULL;
    }
    /* The attributes are set one by one because the constructor got the message alone; errno in
       particular would otherwise stay None on the OSError classes. file is set to None here so
       that the attribute exists on errors that involve no store, and ini_py_raise_last replaces
       it. */
    if (ini_py_set_attribute(error, "reason", ini_py_reason(reason)) < 0 ||
        ini_py_set_attribute(error, "line", ini_py_int_or_none(line)) < 0 ||
        ini_py_set_attribute(error, "section", ini_py_str_or_none(section)) < 0 ||
        ini_py_set_attribute(error, "key", ini_py_str_or_none(key)) < 0 ||
        ini_py_set_attribute(error, "errno", ini_py_int_or_none(error_number)) < 0 ||
        ini_py_set_attribute(error, "file", ini_py_str_or_none(NULL)) < 0) {
        Py_DECREF(error);
        return NULL;
    }
    return error;
}

/* Raises `error` and releases it; returns null. */
static PyObject* ini_py_raise_exception(PyObject* error)
{
    /* PyErr_SetObject takes its own references, so the one handed in is dropped right after. */
    PyErr_SetObject((PyObject*)Py_TYPE(error), error);
    Py_DECREF(error);
    return NULL;
}

/* Raises the error of `reason`; returns null. */
static PyObject* ini_py_raise(int reason, int line, const char* section, const char* key, int error_number, int loading)
{
    PyObject* error = ini_py_make_exception(reason, line, section, key, error_number, loading);
    return error != NULL ? ini_py_raise_exception(error) : NULL;
}

/* Raises what the store's last error says of its last call. */
static PyObject* ini_py_raise_last(const IniStore* store, int loading)
{
    int reason = ini_store_last_error_reason(store);
    /* A shadowed edit names the line of the assignment that would hide it. */
    int line = loading || reason == INI_REASON_SHADOWED ? ini_store_last_error_line(store) : 0;
    PyObject* error =
        ini_py_make_exception(reason, line, ini_store_last_error_section(store), ini_store_last_error_key(store),
                              ini_store_last_error_errno(store), loading);
    /* Replaces the None that ini_py_make_exception stored in file. Py_XDECREF is needed since the
       two failures share this branch, and in the first there is no exception object to release. */
    if (error == NULL ||
        ini_py_set_attribute(error, "file", ini_py_str_or_none(ini_store_last_error_file(store))) < 0) {
        Py_XDECREF(error);
        return NULL;
    }
    return ini_py_raise_exception(error);
}

/* A text argument as the library takes it, in `*bytes` (a new reference):
 * a str encoded as UTF-8, surrogateescape giving back the bytes that a load
 * decoded so. A NUL would cut it: refused as the library refuses one. */
static int ini_py_text_arg(PyObject* text, const char* what, PyObject** bytes)
{
    /* This branch returns before *bytes is written. Callers therefore set their pointer to null
       beforehand, which lets them release it with Py_XDECREF whatever the outcome. */
    if (!PyUnicode_Check(text)) {
        PyErr_Format(PyExc_TypeError, "%s must be a str, not %R", what, (PyObject*)Py_TYPE(text));
        return -1;
    }
    *bytes = PyUnicode_AsEncodedString(text, "utf-8", "surrogateescape");
    /* The encoding fails for a str with surrogates outside U+DC80 to U+DCFF, since surrogateescape
       gives back bytes for that range alone; the UnicodeEncodeError is passed on. */
    if (*bytes == NULL) {
        return -1;
    }
    char* data = NULL;
    Py_ssize_t size = 0;
    /* With a size pointer given, this call accepts embedded NUL bytes and reports the full length,
       which is what the comparison below needs. */
    if (PyBytes_AsStringAndSize(*bytes, &data, &size) < 0) {
        Py_CLEAR(*bytes);
        return -1;
    }
    /* strlen stops at the first NUL while size counts all bytes. For a str of a, NUL, b the size
       is 3 and strlen gives 1, so the text is refused instead of reaching the library as the name
       a. */
    if ((size_t)size != strlen(data)) {
        Py_CLEAR(*bytes);
        ini_py_raise(INI_REASON_NUL_BYTE, 0, NULL, NULL, 0, 0);
        return -1;
    }
    return 0;
}

/* The pointer is into the bytes object and is valid only while that object is held. This is why
   the callers release their bytes after the last library call that uses the text. */
static const char* ini_py_bytes(PyObject* bytes) { return PyBytes_AsString(bytes); }

/* Keys compare as the store's lookups compare them. */
static int ini_py_same_key(const char* a, const char* b, unsigned options)
{
    /* Without ANY_CASE the keys must agree byte for byte. */
    if ((options & INI_READ_ANY_CASE) == 0) {
        return strcmp(a, b) == 0;
    }
    /* Folds the letters A to Z alone, whatever the locale, so the bytes of non-ASCII characters
       must be equal as they are. Port and PORT match. Port and Ports differ at the fifth byte,
       where a NUL meets an s. */
    for (;; ++a, ++b) {
        unsigned char x = (unsigned char)*a;
        unsigned char y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z') {
            x = (unsigned char)(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = (unsigned char)(y - 'A' + 'a');
        }
        if (x != y) {
            return 0;
        }
        /* The two bytes are known to be equal here, so a NUL means that both keys end together. */
        if (x == '\0') {
            return 1;
        }
    }
}

/* ---- The store ----------------------------------------------------------- */

static int ini_py_ready(const IniPyStore* self)
{
    /* Methods call this before they touch the library's store. ini_py_save lets go of the
       interpreter lock while the library reads the records, and a change made by another thread in
       that time would pull them from under it. The caller gets RuntimeError at once instead of
       waiting. */
    if (self->saving) {
        PyErr_SetString(PyExc_RuntimeError, "the store is being saved by another thread");
        return -1;
    }
    return 0;
}

/* Makes an empty store object for load, loads and the layers, which then fill it. path is borrowed
   and gets a reference of its own; pass Py_None where there is no file. */
static IniPyStore* ini_py_store_new(unsigned options, PyObject* path)
{
    PyTypeObject* type = (PyTypeObject*)ini_py_store_type;
    /* The limited API hides the fields of a type object, so the allocator is fetched through its
       slot. It returns zeroed memory and takes a reference to the type, which ini_py_store_dealloc
       gives back. */
    allocfunc alloc = (allocfunc)PyType_GetSlot(type, Py_tp_alloc);
    IniPyStore* self = (IniPyStore*)alloc(type, 0);
    if (self == NULL) {
        return NULL;
    }
    self->store = ini_store_new();
    self->options = options;
    self->saving = 0;
    self->removals = 0;
    Py_INCREF(path);
    self->path = path;
    /* Tested after the fields are filled because the Py_DECREF runs ini_py_store_dealloc, which
       releases path. Were the reference to path not yet taken, that release would be one too many. */
    if (self->store == NULL) {
        Py_DECREF(self);
        PyErr_NoMemory();
        return NULL;
    }
    return self;
}

static void ini_py_store_dealloc(PyObject* object)
{
    IniPyStore* self = (IniPyStore*)object;
    /* Read while the object still exists: free_object below gives its memory back, yet the type is
       needed once more to drop the reference that the allocation took. */
    PyTypeObject* type = Py_TYPE(object);
    ini_store_free(self->store);
    Py_XDECREF(self->path);
    freefunc free_object = (freefunc)PyType_GetSlot(type, Py_tp_free);
    free_object(object);
    Py_DECREF(type);
}

/* Builds a table row from one word, so that the Python name and the C constant cannot drift apart:
   INI_PY_NAMED(INI_READ_, TRIM) becomes the text TRIM beside the value INI_READ_TRIM. */
#define INI_PY_NAMED(prefix, name)                                                                                     \
  {                                                                                                                    \
#    name, prefix##name                                                                                                \
  }

/* A row of the tables that become integer constants or enumerations of the module. */
struct IniPyConstant {
    const char* name;
    long value;
};

/* Serves twice: PyInit__inifile publishes the rows as module constants, and ini_py_options_arg
   accepts no bit outside them. A new flag of the library can be used from Python once it has a row
   here. */
static const struct IniPyConstant ini_py_options[] = {
    INI_PY_NAMED(INI_READ_, BLANK_LINES),    INI_PY_NAMED(INI_READ_, INDENTED),
    INI_PY_NAMED(INI_READ_, TRIM),           INI_PY_NAMED(INI_READ_, FIRST_EQUALS),
    INI_PY_NAMED(INI_READ_, LONG_COMMENTS),  INI_PY_NAMED(INI_READ_, BOM),
    INI_PY_NAMED(INI_READ_, GLOBAL_KEYS),    INI_PY_NAMED(INI_READ_, CONTINUATION),
    INI_PY_NAMED(INI_READ_, ANY_CASE),       INI_PY_NAMED(INI_READ_, COLON),
    INI_PY_NAMED(INI_READ_, COMMON),         INI_PY_NAMED(INI_READ_, INLINE_COMMENTS),
    INI_PY_NAMED(INI_READ_, LONG_TEXTS),     INI_PY_NAMED(INI_READ_, BARE_KEYS),
    INI_PY_NAMED(INI_READ_, SECTION_BLOCKS),
};

/* The options of a load: the INI_READ_ flags, and no other bit. */
static int ini_py_options_arg(PyObject* number, void* out)
{
    /* A converter for the O& format, so it returns 1 for success and 0 with an error set. The mask
       is built from the table at each call and needs no upkeep of its own. */
    unsigned long known = 0;
    for (size_t i = 0; i < sizeof ini_py_options / sizeof ini_py_options[0]; ++i) {
        known |= (unsigned long)ini_py_options[i].value;
    }
    unsigned long options = PyLong_AsUnsignedLong(number);
    /* The largest unsigned long is also the function's failure value, so the error indicator has
       to decide. A negative number or one too large ends here with OverflowError. */
    if (options == (unsigned long)-1 && PyErr_Occurred()) {
        return 0;
    }
    /* The test comes before the cast to unsigned, which would otherwise drop high bits unnoticed
       on platforms where unsigned long is the wider type. */
    if ((options & ~known) != 0) {
        PyErr_Format(PyExc_ValueError, "options %R hold bits that are no option", number);
        return 0;
    }
    *(unsigned*)out = (unsigned)options;
    return 1;
}

/* Stores come from load and loads alone, views from a store, a scan's
 * iterator from scan. */
static PyObject* ini_py_no_new(PyTypeObject* type, PyObject* args, PyObject* kwargs)
{
    (void)args;
    (void)kwargs;
    /* Serves as tp_new of Store, Section and the scan's iterator. An object made by a plain call
       of the class would have null pointers in its fields, which the methods use without a check. */
    PyErr_Format(PyExc_TypeError, "cannot create %R instances: the module's calls make them", (PyObject*)type);
    return NULL;
}

static PyObject* ini_py_load(PyObject* module, PyObject* args, PyObject* kwargs)
{
    (void)module;
    static char* names[] = {"path", "options", NULL};
    PyObject* path = NULL;
    unsigned options = INI_PY_DEFAULT_OPTIONS;
    /* PyUnicode_FSConverter takes a str, bytes or os.PathLike and leaves a new bytes object in
       path. Should a later argument fail, the parser calls the converter again to release it, so
       the early return leaks nothing. The dollar sign makes options keyword-only. */
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&|$O&:load", names, PyUnicode_FSConverter, &path,
                                     ini_py_options_arg, &options)) {
        return NULL;
    }
    /* The path is decoded back from its converted form, so store.path is a str even when a bytes
       path or an os.PathLike was given. */
    PyObject* shown = PyUnicode_DecodeFSDefault(PyBytes_AsString(path));
    IniPyStore* self = shown != NULL ? ini_py_store_new(options, shown) : NULL;
    Py_XDECREF(shown);
    if (self == NULL) {
        Py_DECREF(path);
        return NULL;
    }
    /* Points into the bytes object path, which is therefore held until the load is over and the
       interpreter lock is taken again. */
    const char* name = PyBytes_AsString(path);
    int loaded = 0;
    /* No other thread can reach the new store yet. */
    PyThreadState* thread = PyEval_SaveThread();
    loaded = ini_store_load_with(self->store, name, options);
    PyEval_RestoreThread(thread);
    Py_DECREF(path);
    if (!loaded) {
        /* The exception is built before the store is released, because the reason, line and file
           name are read out of that store. The 1 marks a load, so a broken line gives ParseError. */
        ini_py_raise_last(self->store, 1);
        Py_DECREF(self);
        return NULL;
    }
    return (PyObject*)self;
}

static PyObject* ini_py_loads(PyObject* module, PyObject* args, PyObject* kwargs)
{
    (void)module;
    static char* names[] = {"data", "options", NULL};
    PyObject* data = NULL;
    unsigned options = INI_PY_DEFAULT_OPTIONS;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$O&:loads", names, &data, ini_py_options_arg, &options)) {
        return NULL;
    }
    PyObject* bytes = NULL;
    /* The three accepted types all end as one owned reference in bytes, so the code below releases
       it the same way in each case. For a bytes argument that takes an extra Py_INCREF. */
    if (PyUnicode_Check(data)) {
        bytes = PyUnicode_AsEncodedString(data, "utf-8", "surrogateescape");
    } else if (PyBytes_Check(data)) {
        bytes = data;
        Py_INCREF(bytes);
    } else if (PyByteArray_Check(data)) {
        bytes = PyBytes_FromStringAndSize(PyByteArray_AsString(data), PyByteArray_Size(data));
    } else {
        /* Sets the error and leaves bytes null; the check below returns for this branch and for a
           failed conversion alike. */
        PyErr_Format(PyExc_TypeError, "data must be str, bytes or bytearray, not %R", (PyObject*)Py_TYPE(data));
    }
    if (bytes == NULL) {
        return NULL;
    }
    /* There is no file behind this store, so path is None and a later save needs a path argument. */
    IniPyStore* self = ini_py_store_new(options, Py_None);
    char* text = NULL;
    Py_ssize_t size = 0;
    /* The size is passed on to the library, so a NUL within the data reaches the loader and is
       judged by its rules, unlike the texts of ini_py_text_arg. */
    if (self == NULL || PyBytes_AsStringAndSize(bytes, &text, &size) < 0) {
        Py_DECREF(bytes);
        Py_XDECREF(self);
        return NULL;
    }
    int loaded = ini_store_load_buffer_with(self->store, text, (size_t)size, options);
    Py_DECREF(bytes);
    if (!loaded) {
        ini_py_raise_last(self->store, 1);
        Py_DECREF(self);
        return NULL;
    }
    return (PyObject*)self;
}

static PyObject* ini_py_save(PyObject* object, PyObject* args, PyObject* kwargs)
{
    IniPyStore* self = (IniPyStore*)object;
    static char* names[] = {"path", NULL};
    PyObject* path = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O:save", names, &path) || ini_py_ready(self) < 0) {
        return NULL;
    }
    PyObject* name = NULL;
    /* None, or no argument, leaves name null, which below selects ini_store_save on the store's
       own file instead of ini_store_write_file. */
    if (path != Py_None && !PyUnicode_FSConverter(path, &name)) {
        return NULL;
    }
    const char* file = name != NULL ? PyBytes_AsString(name) : NULL;
    int saved = 0;
    /* Other threads run meanwhile; each call on this store refuses until the
     * save is done. */
    self->saving = 1;
    /* The flag is set before the lock is released and cleared after it is taken again. In the
       other order another thread could slip in between and change the store while it is being
       written. */
    PyThreadState* thread = PyEval_SaveThread();
    saved = file != NULL ? ini_store_write_file(self->store, file) : ini_store_save(self->store);
    PyEval_RestoreThread(thread);
    self->saving = 0;
    /* file points into name, so it may be released only now that the write has ended. */
    Py_XDECREF(name);
    if (!saved) {
        return ini_py_raise_last(self->store, 0);
    }
    Py_RETURN_NONE;
}

static PyObject* ini_py_dumps(PyObject* object, PyObject* unused)
{
    (void)unused;
    IniPyStore* self = (IniPyStore*)object;
    if (ini_py_ready(self) < 0) {
        return NULL;
    }
    /* The text is formatted in two passes: a call without a buffer gives the size, and a second
       one fills a buffer of exactly that size and one byte more for the ending NUL. */
    size_t size = ini_store_format(self->store, NULL, 0);
    /* Nothing to write is no refusal: an empty store writes no byte. */
    if (size == 0 && (self->store->firstSection != NULL || self->store->closingComment[0] != '\0')) {
        return ini_py_raise_last(self->store, 0);
    }
    /* Keeps size + 1 from wrapping, and the cast to Py_ssize_t below within range. */
    if (size > (size_t)PY_SSIZE_T_MAX - 1) {
        return PyErr_NoMemory();
    }
    char* buffer = PyMem_Malloc(size + 1);
    if (buffer == NULL) {
        return PyErr_NoMemory();
    }
    size_t written = ini_store_format(self->store, buffer, size + 1);
    /* A second pass that gives another length than the first counts as a failure, so no partial
       text is returned. */
    PyObject* bytes = written == size ? PyBytes_FromStringAndSize(buffer, (Py_ssize_t)size) : NULL;
    PyMem_Free(buffer);
    /* Null without a Python error means that the second pass came out different, so the library's
       last error is raised. A failed PyBytes_FromStringAndSize has already set MemoryError, which
       is kept. */
    if (bytes == NULL && !PyErr_Occurred()) {
        return ini_py_raise_last(self->store, 0);
    }
    return bytes;
}

/* The section named `name` (a str) of the store, or null with KeyError set
 * when `missing` asks it, else null without an error. */
static IniSection* ini_py_find_section(IniPyStore* self, PyObject* name, int missing, PyObject** bytes)
{
    /* *bytes stays with the caller, found or not, and must be released by it; the subscript of a
       store passes it on to the new view instead. */
    if (ini_py_text_arg(name, "a section name", bytes) < 0) {
        return NULL;
    }
    IniSection* section = ini_store_find_section(self->store, ini_py_bytes(*bytes));
    /* With missing at 0, an absent section and a bad name both return null. Callers tell them
       apart with PyErr_Occurred. */
    if (section == NULL && missing) {
        PyErr_SetObject(PyExc_KeyError, name);
    }
    return section;
}

/* The last value of `key` in the section named `name`, as a new str, or
 * null; KeyError for an absent section or key when `missing` asks it, else
 * null without an error. */
static PyObject* ini_py_value(IniPyStore* self, PyObject* name, PyObject* key, int missing)
{
    PyObject* section_bytes = NULL;
    PyObject* key_bytes = NULL;
    PyObject* result = NULL;
    IniSection* section = ini_py_find_section(self, name, missing, &section_bytes);
    /* The key is converted once the section is known, so with an absent section the result is
       settled before the key's type is looked at. */
    if (section != NULL && ini_py_text_arg(key, "a key", &key_bytes) == 0) {
        const IniEntry* entry = ini_find_entry(section, ini_py_bytes(key_bytes));
        if (entry != NULL) {
            /* The value is copied into a str at once, as the entry belongs to the store and the
               next edit may remove it. */
            result = ini_py_str(ini_entry_value(entry));
        } else if (missing) {
            PyErr_SetObject(PyExc_KeyError, key);
        }
    }
    /* Both pointers are null until their text is made, so this one exit serves every path above. */
    Py_XDECREF(section_bytes);
    Py_XDECREF(key_bytes);
    return result;
}

static PyObject* ini_py_get(PyObject* object, PyObject* args, PyObject* kwargs)
{
    IniPyStore* self = (IniPyStore*)object;
    static char* names[] = {"section", "key", "default", NULL};
    PyObject* name = NULL;
    PyObject* key = NULL;
    PyObject* fallback = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO|O:get", names, &name, &key, &fallback) ||
        ini_py_ready(self) < 0) {
        return NULL;
    }
    PyObject* value = ini_py_value(self, name, key, 0);
    /* Null without an error means that the section or key is absent, the one case for the default.
       A bad argument keeps its error. The default gets a new reference because the caller of a
       method owns what is returned. */
    if (value == NULL && !PyErr_Occurred()) {
        Py_INCREF(fallback);
        return fallback;
    }
    return value;
}

enum IniPyType { INI_PY_INT, INI_PY_FLOAT, INI_PY_BOOL };

/* Indexed by enum IniPyType, so the order must follow that of the enumeration. The words complete
   the ValueError message of a failed typed read. */
static const char* const ini_py_type_names[] = {"an integer", "a number", "a truth value"};

/* A typed read: the value, `fallback` (when given) for an absent section or
 * key, else KeyError; ValueError for a value that is not of the type. */
static PyObject* ini_py_typed(IniPyStore* self, PyObject* name, PyObject* key, PyObject* fallback, enum IniPyType type)
{
    if (ini_py_ready(self) < 0) {
        return NULL;
    }
    PyObject* section_bytes = NULL;
    PyObject* key_bytes = NULL;
    /* Both texts are converted before the read, so a wrong type raises TypeError even where a
       fallback is given. */
    if (ini_py_text_arg(name, "a section name", &section_bytes) < 0) {
        return NULL;
    }
    if (ini_py_text_arg(key, "a key", &key_bytes) < 0) {
        Py_DECREF(section_bytes);
        return NULL;
    }
    const char* s = ini_py_bytes(section_bytes);
    const char* k = ini_py_bytes(key_bytes);
    long number = 0;
    double real = 0;
    int truth = 0;
    /* The reads answer in three ways: above 0 the value was read, 0 the section or key is absent,
       below 0 the value is there but not of the type. A fallback covers the second case alone. */
    int found = 0;
    switch (type) {
    case INI_PY_INT:
        found = ini_store_read_long(self->store, s, k, &number);
        break;
    case INI_PY_FLOAT:
        found = ini_store_read_double(self->store, s, k, &real);
        break;
    case INI_PY_BOOL:
        found = ini_store_read_bool(self->store, s, k, &truth);
        break;
    }
    PyObject* result = NULL;
    if (found > 0) {
        result = type == INI_PY_INT     ? PyLong_FromLong(number)
                 : type == INI_PY_FLOAT ? PyFloat_FromDouble(real)
                                        : PyBool_FromLong(truth);
    } else if (found < 0) {
        /* The text is fetched again for the message. An unreadable port in section net gives, for
           example: [net] port = '12x' is not an integer. */
        PyObject* value = ini_py_str(ini_store_value(self->store, s, k));
        if (value != NULL) {
            PyErr_Format(PyExc_ValueError, "[%U] %U = %R is not %s", name, key, value, ini_py_type_names[type]);
            Py_DECREF(value);
        }
    } else if (fallback != NULL) {
        Py_INCREF(fallback);
        result = fallback;
    } else {
        /* The KeyError carries whichever part is absent: the section name if the store has no such
           section, otherwise the key. */
        PyErr_SetObject(PyExc_KeyError, ini_store_find_section(self->store, s) == NULL ? name : key);
    }
    Py_DECREF(section_bytes);
    Py_DECREF(key_bytes);
    return result;
}

static PyObject* ini_py_typed_call(PyObject* object, PyObject* args, PyObject* kwargs, enum IniPyType type,
                                   const char* format)
{
    static char* names[] = {"section", "key", "fallback", NULL};
    PyObject* name = NULL;
    PyObject* key = NULL;
    PyObject* fallback = NULL;
    /* The format comes from the caller because the part after its colon names the method in
       Python's argument errors. The dollar sign in it makes fallback keyword-only. */
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, format, names, &name, &key, &fallback)) {
        return NULL;
    }
    return ini_py_typed((IniPyStore*)object, name, key, fallback, type);
}

static PyObject* ini_py_getint(PyObject* self, PyObject* args, PyObject* kwargs)
{
    return ini_py_typed_call(self, args, kwargs, INI_PY_INT, "OO|$O:getint");
}

static PyObject* ini_py_getfloat(PyObject* self, PyObject* args, PyObject* kwargs)
{
    return ini_py_typed_call(self, args, kwargs, INI_PY_FLOAT, "OO|$O:getfloat");
}

static PyObject* ini_py_getboolean(PyObject* self, PyObject* args, PyObject* kwargs)
{
    return ini_py_typed_call(self, args, kwargs, INI_PY_BOOL, "OO|$O:getboolean");
}

/* Every value of `key` in the section, in file order; an empty list for an
 * absent section or key. */
static PyObject* ini_py_values_of(IniPyStore* self, PyObject* name, PyObject* key)
{
    PyObject* section_bytes = NULL;
    PyObject* key_bytes = NULL;
    IniSection* section = ini_py_find_section(self, name, 0, &section_bytes);
    /* The name's bytes can go before the section is used: section points at a record of the store,
       not into the name. */
    Py_XDECREF(section_bytes);
    /* Separates a bad name, which ends here with its error, from an absent section, which goes on
       to give an empty list. The key is checked in both cases. */
    if (PyErr_Occurred() || ini_py_text_arg(key, "a key", &key_bytes) < 0) {
        return NULL;
    }
    PyObject* values = PyList_New(0);
    const char* wanted = ini_py_bytes(key_bytes);
    /* The entries are walked by hand since a lookup gives one assignment alone. With After=a,
       After=b and After=c in a unit, the list is a, b, c, whereas get returns one value. */
    for (const IniEntry* entry = section != NULL ? section->firstEntry : NULL; entry != NULL && values != NULL;
         entry = entry->next) {
        if (ini_py_same_key(ini_entry_key(entry), wanted, self->options)) {
            PyObject* value = ini_py_str(ini_entry_value(entry));
            /* PyList_Append takes a reference of its own, so the new str is released after it in
               any case. Clearing values ends the loop through its condition and makes the function
               return null. */
            if (value == NULL || PyList_Append(values, value) < 0) {
                Py_CLEAR(values);
            }
            Py_XDECREF(value);
        }
    }
    Py_DECREF(key_bytes);
    return values;
}

static PyObject* ini_py_values(PyObject* object, PyObject* args)
{
    IniPyStore* self = (IniPyStore*)object;
    PyObject* name = NULL;
    PyObject* key = NULL;
    if (!PyArg_ParseTuple(args, "OO:values", &name, &key) || ini_py_ready(self) < 0) {
        return NULL;
    }
    return ini_py_values_of(self, name, key);
}

/* The three ways of Store to write a value. Section views use the first two alone, and
   ini_py_view_change treats whatever is not INI_PY_ADD as a set. */
enum IniPyChange { INI_PY_SET, INI_PY_ADD, INI_PY_REPLACE };

/* A section name, a key and a value as the library takes them, in
 * `texts` (new references, each null until made): 0, or -1 with an error
 * set. The caller releases all three either way. */
static int ini_py_three_texts(PyObject* name, PyObject* key, PyObject* value, PyObject* texts[3])
{
    /* Cleared before the first conversion, because the caller releases all three slots even when
       the first conversion fails. */
    texts[0] = texts[1] = texts[2] = NULL;
    if (ini_py_text_arg(name, "a section name", &texts[0]) < 0 || ini_py_text_arg(key, "a key", &texts[1]) < 0 ||
        ini_py_text_arg(value, "a value", &texts[2]) < 0) {
        return -1;
    }
    return 0;
}

static void ini_py_release_texts(PyObject* texts[3])
{
    for (int i = 0; i < 3; ++i) {
        Py_XDECREF(texts[i]);
    }
}

/* The shared body of Store.set, add and replace, and of the changes made through a view by name.
   Returns 0, or -1 with an error set. */
static int ini_py_change_store(IniPyStore* self, PyObject* name, PyObject* key, PyObject* value,
                               enum IniPyChange change)
{
    if (ini_py_ready(self) < 0) {
        return -1;
    }
    PyObject* texts[3];
    int result = -1;
    if (ini_py_three_texts(name, key, value, texts) == 0) {
        const char* s = ini_py_bytes(texts[0]);
        const char* k = ini_py_bytes(texts[1]);
        const char* v = ini_py_bytes(texts[2]);
        /* Each call answers with nonzero for done and 0 for a refusal. The refusal is raised with
           loading 0, so a text that the format cannot hold becomes RefusedError, not ParseError. */
        int done = change == INI_PY_SET   ? ini_store_set_value(self->store, s, k, v)
                   : change == INI_PY_ADD ? ini_store_add_value(self->store, s, k, v)
                                          : ini_store_replace_values(self->store, s, k, v);
        if (done) {
            result = 0;
        } else {
            ini_py_raise_last(self->store, 0);
        }
    }
    ini_py_release_texts(texts);
    return result;
}

static PyObject* ini_py_change(PyObject* object, PyObject* args, enum IniPyChange change, const char* format)
{
    PyObject* name = NULL;
    PyObject* key = NULL;
    PyObject* value = NULL;
    if (!PyArg_ParseTuple(args, format, &name, &key, &value) ||
        ini_py_change_store((IniPyStore*)object, name, key, value, change) < 0) {
        return NULL;
    }
    Py_RETURN_NONE;
}

static PyObject* ini_py_set(PyObject* self, PyObject* args) { return ini_py_change(self, args, INI_PY_SET, "OOO:set"); }

static PyObject* ini_py_add(PyObject* self, PyObject* args) { return ini_py_change(self, args, INI_PY_ADD, "OOO:add"); }

static PyObject* ini_py_replace(PyObject* self, PyObject* args)
{
    return ini_py_change(self, args, INI_PY_REPLACE, "OOO:replace");
}

/* Removes a key (every assignment) or, with a null `key`, a section: 1 when
 * removed, 0 when absent, -1 with an error set. */
static int ini_py_remove_record(IniPyStore* self, PyObject* name, PyObject* key)
{
    /* Checked here and not in the callers, so remove, remove_section, del and the by-name views
       are covered together. */
    if (ini_py_ready(self) < 0) {
        return -1;
    }
    PyObject* section_bytes = NULL;
    PyObject* key_bytes = NULL;
    int result = -1;
    if (ini_py_text_arg(name, "a section name", &section_bytes) == 0 &&
        (key == NULL || ini_py_text_arg(key, "a key", &key_bytes) == 0)) {
        const char* s = ini_py_bytes(section_bytes);
        /* A result of 0 can mean absent or refused, and the look at the store afterwards tells
           which. */
        result = key == NULL ? ini_store_remove_section(self->store, s)
                             : ini_store_remove_entry(self->store, s, ini_py_bytes(key_bytes));
        /* A removal that leaves the record in place was refused (a layer
         * shows through, or none is written), as is one by a name that
         * several sections hold: the last error says why. */
        const IniSection* section = result == 0 ? ini_store_find_section(self->store, s) : NULL;
        /* With a null key, a section still found is reason enough. With a key, either the key
           still stands or a second section of the name exists. A key missing from a section that
           is alone of its name passes all three tests, keeps the result 0 and becomes False in
           Python. */
        if (section != NULL && (key == NULL || ini_find_entry(section, ini_py_bytes(key_bytes)) != NULL ||
                                ini_store_find_block(self->store, s, 1) != NULL)) {
            ini_py_raise_last(self->store, 0);
            result = -1;
        }
    }
    Py_XDECREF(section_bytes);
    Py_XDECREF(key_bytes);
    return result;
}

static PyObject* ini_py_remove(PyObject* object, PyObject* args)
{
    PyObject* name = NULL;
    PyObject* key = NULL;
    if (!PyArg_ParseTuple(args, "OO:remove", &name, &key)) {
        return NULL;
    }
    int removed = ini_py_remove_record((IniPyStore*)object, name, key);
    /* A failure returns null with the error already set; 1 and 0 become True and False. */
    return removed < 0 ? NULL : PyBool_FromLong(removed);
}

static PyObject* ini_py_remove_value(PyObject* object, PyObject* args)
{
    IniPyStore* self = (IniPyStore*)object;
    PyObject* name = NULL;
    PyObject* key = NULL;
    PyObject* value = NULL;
    if (!PyArg_ParseTuple(args, "OOO:remove_value", &name, &key, &value) || ini_py_ready(self) < 0) {
        return NULL;
    }
    PyObject* texts[3];
    PyObject* result = NULL;
    if (ini_py_three_texts(name, key, value, texts) == 0) {
        int removed =
            ini_store_remove_value(self->store, ini_py_bytes(texts[0]), ini_py_bytes(texts[1]), ini_py_bytes(texts[2]));
        /* This call returns how many assignments went, and marks a refusal by a negative number,
           so 0 is a plain answer here and needs no second look as in ini_py_remove_record. */
        result = removed < 0 ? ini_py_raise_last(self->store, 0) : PyLong_FromLong(removed);
    }
    ini_py_release_texts(texts);
    return result;
}

static PyObject* ini_py_remove_section(PyObject* object, PyObject* name)
{
    int removed = ini_py_remove_record((IniPyStore*)object, name, NULL);
    return removed < 0 ? NULL : PyBool_FromLong(removed);
}

static PyObject* ini_py_sections(PyObject* object, PyObject* unused)
{
    (void)unused;
    IniPyStore* self = (IniPyStore*)object;
    if (ini_py_ready(self) < 0) {
        return NULL;
    }
    PyObject* names = PyList_New(0);
    /* One name per section record, so a name held by several sections appears once for each.
       ini_py_store_items depends on this: entry i of the list belongs to record i of the store. */
    for (const IniSection* section = self->store->firstSection; section != NULL && names != NULL;
         section = section->next) {
        PyObject* name = ini_py_str(ini_section_name(section));
        if (name == NULL || PyList_Append(names, name) < 0) {
            Py_CLEAR(names);
        }
        Py_XDECREF(name);
    }
    return names;
}

static PyObject* ini_py_store_subscript(PyObject* object, PyObject* name);

/* Defined further down with the block views; declared here for ini_py_store_item. */
static PyObject* ini_py_item_view(IniPyStore* self, PyObject* name, Py_ssize_t position);

/* A list of (first, second(owner, first, i)) for each first of the list
 * `firsts`, which it takes (null: an error is set, and it gives null). */
static PyObject* ini_py_pairs(PyObject* owner, PyObject* firsts,
                              PyObject* (*second)(PyObject* owner, PyObject* first, Py_ssize_t i))
{
    /* Shared by the items() of stores and of sections. The size is 0 for a null list, so that the
       loop is skipped and null is returned with the error of the call that made the list. */
    Py_ssize_t count = firsts != NULL ? PyList_Size(firsts) : 0;
    PyObject* pairs = firsts != NULL ? PyList_New(count) : NULL;
    for (Py_ssize_t i = 0; i < count && pairs != NULL; ++i) {
        PyObject* first = PyList_GetItem(firsts, i);
        /* first is borrowed from the list, while second gives a new reference. PyTuple_Pack takes
           its own references to both, so other is released afterwards. */
        PyObject* other = second(owner, first, i);
        PyObject* pair = other != NULL ? PyTuple_Pack(2, first, other) : NULL;
        Py_XDECREF(other);
        if (pair == NULL) {
            Py_CLEAR(pairs);
        } else {
            /* Takes over the reference to pair, so there is none to release. The places not yet
               filled are null, which the release of an unfinished list copes with. */
            PyList_SetItem(pairs, i, pair);
        }
    }
    Py_XDECREF(firsts);
    return pairs;
}

/* An iterator over the list `items`, which it takes (null: an error is
 * set, and it gives null). */
static PyObject* ini_py_iterate(PyObject* items)
{
    if (items == NULL) {
        return NULL;
    }
    /* The iterator runs over a list made for it, a snapshot. Changing the store within a for loop
       does not disturb the iteration, though a name it yields may no longer be in the store. */
    PyObject* iterator = PyObject_GetIter(items);
    Py_DECREF(items);
    return iterator;
}

static PyObject* ini_py_store_item(PyObject* owner, PyObject* name, Py_ssize_t position)
{
    return ini_py_item_view((IniPyStore*)owner, name, position);
}

static PyObject* ini_py_store_items(PyObject* object, PyObject* unused)
{
    /* ini_py_sections does the check for a running save. If it fails, the null list passes through
       ini_py_pairs and the error reaches the caller. */
    return ini_py_pairs(object, ini_py_sections(object, unused), ini_py_store_item);
}

static PyObject* ini_py_store_iter(PyObject* self) { return ini_py_iterate(ini_py_sections(self, NULL)); }

static Py_ssize_t ini_py_store_len(PyObject* object)
{
    IniPyStore* self = (IniPyStore*)object;
    /* Counts section records, so it agrees with the length of sections(), repeated names included. */
    return ini_py_ready(self) < 0 ? -1 : self->store->sectionCount;
}

static int ini_py_store_contains(PyObject* object, PyObject* name)
{
    IniPyStore* self = (IniPyStore*)object;
    if (ini_py_ready(self) < 0) {
        return -1;
    }
    /* An object that is no str cannot be a section name, so the in operator answers False, as with
       a dict. A str with a NUL in it still raises, through the lookup below. */
    if (!PyUnicode_Check(name)) {
        return 0;
    }
    PyObject* bytes = NULL;
    IniSection* section = ini_py_find_section(self, name, 0, &bytes);
    Py_XDECREF(bytes);
    return PyErr_Occurred() ? -1 : section != NULL;
}

static PyObject* ini_py_store_subscript(PyObject* object, PyObject* name)
{
    IniPyStore* self = (IniPyStore*)object;
    PyObject* bytes = NULL;
    if (ini_py_ready(self) < 0) {
        return NULL;
    }
    /* The section must exist when the view is made. It may go later: the view keeps the name and
       not this pointer, and looks the section up again at each use. */
    IniSection* section = ini_py_find_section(self, name, 1, &bytes);
    if (section == NULL) {
        Py_XDECREF(bytes);
        return NULL;
    }
    PyTypeObject* type = (PyTypeObject*)ini_py_section_type;
    allocfunc alloc = (allocfunc)PyType_GetSlot(type, Py_tp_alloc);
    /* The memory comes zeroed, so block is 0 without being set, which makes this a view by name. */
    IniPySection* view = (IniPySection*)alloc(type, 0);
    if (view == NULL) {
        Py_DECREF(bytes);
        return NULL;
    }
    /* The view holds its store, so a view that outlives the last other reference to the store
       stays usable. */
    Py_INCREF(object);
    view->owner = self;
    Py_INCREF(name);
    view->name = name;
    /* Hands the reference from ini_py_find_section over to the view, whose dealloc releases it. */
    view->bytes = bytes;
    return (PyObject*)view;
}

/* The slot's type is Python's: value is not const there. */
/* cppcheck-suppress constParameter */
static int ini_py_store_ass_subscript(PyObject* object, PyObject* name, PyObject* value)
{
    /* Python uses this one slot for assignment and for del, and passes a null value for del. */
    if (value != NULL) {
        PyErr_SetString(PyExc_TypeError, "a section is changed key by key: store.set(section, key, value)");
        return -1;
    }
    int removed = ini_py_remove_record((IniPyStore*)object, name, NULL);
    /* Here 0 means absent, which del reports as KeyError where remove_section returns False. A
       result of -1 already has its error set. */
    if (removed == 0) {
        PyErr_SetObject(PyExc_KeyError, name);
    }
    return removed > 0 ? 0 : -1;
}

static PyObject* ini_py_store_path(PyObject* object, void* unused)
{
    (void)unused;
    IniPyStore* self = (IniPyStore*)object;
    /* The path belongs to the Python object and not to the library's store, so it can be read
       while a save runs. */
    Py_INCREF(self->path);
    return self->path;
}

static PyObject* ini_py_store_options(PyObject* object, void* unused)
{
    (void)unused;
    return PyLong_FromUnsignedLong(((IniPyStore*)object)->options);
}

/* ---- Keys without a value, and layers ------------------------------------ */

static PyObject* ini_py_layer_type;
static PyObject* ini_py_origin_type;
static PyObject* ini_py_layer_state_enum;

/* The section name and key of a call as the library takes them, in
 * `texts` (new references, each null until made): 0, or -1 with an error
 * set. The caller releases both either way. */
static int ini_py_two_texts(PyObject* name, PyObject* key, PyObject* texts[2])
{
    /* Cleared first, as in ini_py_three_texts, so that releasing both is right after a partial
       failure too. */
    texts[0] = texts[1] = NULL;
    if (ini_py_text_arg(name, "a section name", &texts[0]) < 0 || ini_py_text_arg(key, "a key", &texts[1]) < 0) {
        return -1;
    }
    return 0;
}

static PyObject* ini_py_has_value(PyObject* object, PyObject* args)
{
    IniPyStore* self = (IniPyStore*)object;
    PyObject* name = NULL;
    PyObject* key = NULL;
    if (!PyArg_ParseTuple(args, "OO:has_value", &name, &key) || ini_py_ready(self) < 0) {
        return NULL;
    }
    PyObject* section_bytes = NULL;
    PyObject* key_bytes = NULL;
    PyObject* result = NULL;
    /* The 1 asks for KeyError: this question has no answer for an absent section, and the same
       holds for the key below. */
    const IniSection* section = ini_py_find_section(self, name, 1, &section_bytes);
    if (section != NULL && ini_py_text_arg(key, "a key", &key_bytes) == 0) {
        const IniEntry* entry = ini_find_entry(section, ini_py_bytes(key_bytes));
        if (entry != NULL) {
            result = PyBool_FromLong(ini_entry_has_value(entry));
        } else {
            PyErr_SetObject(PyExc_KeyError, key);
        }
    }
    Py_XDECREF(section_bytes);
    Py_XDECREF(key_bytes);
    return result;
}

/* Two edits that take a section and a key but no value, and so share ini_py_key_change. */
enum IniPyKeyChange { INI_PY_BARE_KEY, INI_PY_RESET };

static PyObject* ini_py_key_change(PyObject* object, PyObject* args, enum IniPyKeyChange change, const char* format)
{
    IniPyStore* self = (IniPyStore*)object;
    PyObject* name = NULL;
    PyObject* key = NULL;
    if (!PyArg_ParseTuple(args, format, &name, &key) || ini_py_ready(self) < 0) {
        return NULL;
    }
    PyObject* texts[2];
    PyObject* result = NULL;
    if (ini_py_two_texts(name, key, texts) == 0) {
        const char* s = ini_py_bytes(texts[0]);
        const char* k = ini_py_bytes(texts[1]);
        int done = change == INI_PY_BARE_KEY ? ini_store_add_bare_key(self->store, s, k)
                                             : ini_store_reset_value(self->store, s, k);
        if (done) {
            Py_INCREF(Py_None);
            result = Py_None;
        } else {
            ini_py_raise_last(self->store, 0);
        }
    }
    Py_XDECREF(texts[0]);
    Py_XDECREF(texts[1]);
    return result;
}

static PyObject* ini_py_add_bare_key(PyObject* self, PyObject* args)
{
    return ini_py_key_change(self, args, INI_PY_BARE_KEY, "OO:add_bare_key");
}

static PyObject* ini_py_reset(PyObject* self, PyObject* args)
{
    return ini_py_key_change(self, args, INI_PY_RESET, "OO:reset");
}

/* A new struct sequence of `type` holding `items`, whose references it
 * takes (each may be null, for an error set); null with an error set. */
static PyObject* ini_py_struct(PyObject* type, PyObject** items, int count)
{
    PyObject* result = PyStructSequence_New((PyTypeObject*)type);
    int made = result != NULL;
    /* Looks at all the items before any is handed over, so ownership goes one way as a whole:
       either the new object takes every reference or each one is released here. This lets callers
       fill the array without checking the single results. */
    for (int i = 0; i < count; ++i) {
        made = made && items[i] != NULL;
    }
    if (!made) {
        for (int i = 0; i < count; ++i) {
            Py_XDECREF(items[i]);
        }
        Py_XDECREF(result);
        return NULL;
    }
    for (int i = 0; i < count; ++i) {
        /* PyStructSequence_SetItem takes over the reference and goes by position, so the array
           must follow the order of the type's field table. */
        PyStructSequence_SetItem(result, i, items[i]);
    }
    return result;
}

/* Appends `item`, a new reference or null, to `list`, and releases it:
 * 0, or -1 with an error set. */
static int ini_py_append(PyObject* list, PyObject* item)
{
    /* A null item is passed on as a failure, so the call that makes the item can stand in the
       argument list. The list holds its own reference, which is why the one handed in is dropped
       in both cases. */
    int result = item != NULL ? PyList_Append(list, item) : -1;
    Py_XDECREF(item);
    return result;
}

static PyObject* ini_py_layers(PyObject* object, PyObject* unused)
{
    (void)unused;
    IniPyStore* self = (IniPyStore*)object;
    if (ini_py_ready(self) < 0) {
        return NULL;
    }
    PyObject* layers = PyList_New(0);
    for (int i = 0; i < ini_store_layer_count(self->store) && layers != NULL; ++i) {
        IniLayerInfo info = {NULL, 0};
        /* An index for which the library gives no layer is passed over, leaving info unused. */
        if (ini_store_layer(self->store, i, &info) != 1) {
            continue;
        }
        /* In the order of ini_py_layer_fields: file, then state. */
        PyObject* items[2] = {ini_py_str(info.fileName),
                              PyObject_CallFunction(ini_py_layer_state_enum, "i", info.state)};
        if (ini_py_append(layers, ini_py_struct(ini_py_layer_type, items, 2)) < 0) {
            Py_CLEAR(layers);
        }
    }
    return layers;
}

static PyObject* ini_py_origins(PyObject* object, PyObject* args)
{
    IniPyStore* self = (IniPyStore*)object;
    PyObject* name = NULL;
    PyObject* key = NULL;
    if (!PyArg_ParseTuple(args, "OO:origins", &name, &key) || ini_py_ready(self) < 0) {
        return NULL;
    }
    PyObject* texts[2];
    PyObject* result = NULL;
    IniOrigin* found = NULL;
    if (ini_py_two_texts(name, key, texts) == 0) {
        const char* s = ini_py_bytes(texts[0]);
        const char* k = ini_py_bytes(texts[1]);
        /* The first call has no array and gives the number of assignments; the second, below,
           fills an array of that size. */
        size_t count = ini_store_find_origins(self->store, s, k, NULL, 0);
        /* One element more than needed, so that the size is not zero for a key without
           assignments. */
        found = PyMem_Calloc(count + 1, sizeof *found);
        if (found == NULL) {
            PyErr_NoMemory();
            count = 0;
        } else {
            result = PyList_New(0);
            ini_store_find_origins(self->store, s, k, found, count);
        }
        for (size_t i = 0; i < count && result != NULL; ++i) {
            PyObject* items[4] = {ini_py_str_or_none(found[i].fileName), ini_py_int_or_none(found[i].line),
                                  PyLong_FromLong(found[i].layer), PyBool_FromLong(found[i].wins)};
            if (ini_py_append(result, ini_py_struct(ini_py_origin_type, items, 4)) < 0) {
                Py_CLEAR(result);
            }
        }
    }
    /* found is still null when a text was refused, which PyMem_Free accepts. The texts are
       released after it since the lookups used them. */
    PyMem_Free(found);
    Py_XDECREF(texts[0]);
    Py_XDECREF(texts[1]);
    return result;
}

static PyObject* ini_py_read_list(PyObject* object, PyObject* args)
{
    IniPyStore* self = (IniPyStore*)object;
    PyObject* name = NULL;
    PyObject* key = NULL;
    if (!PyArg_ParseTuple(args, "OO:read_list", &name, &key) || ini_py_ready(self) < 0) {
        return NULL;
    }
    PyObject* texts[2];
    PyObject* result = NULL;
    const char** values = NULL;
    if (ini_py_two_texts(name, key, texts) == 0) {
        const char* s = ini_py_bytes(texts[0]);
        const char* k = ini_py_bytes(texts[1]);
        /* Asks for the length first and then fetches the values, in the same two steps as
           ini_py_origins. */
        size_t count = ini_store_read_list(self->store, s, k, NULL, 0);
        values = PyMem_Calloc(count + 1, sizeof *values);
        if (values == NULL) {
            PyErr_NoMemory();
            count = 0;
        } else {
            result = PyList_New(0);
            ini_store_read_list(self->store, s, k, values, count);
        }
        for (size_t i = 0; i < count && result != NULL; ++i) {
            /* The array holds pointers that the library gave out, not owned here: each is copied
               into a str, and below the array alone is freed. */
            if (ini_py_append(result, ini_py_str(values[i])) < 0) {
                Py_CLEAR(result);
            }
        }
    }
    PyMem_Free((void*)values);
    Py_XDECREF(texts[0]);
    Py_XDECREF(texts[1]);
    return result;
}

static PyObject* ini_py_write_to(PyObject* object, PyObject* path)
{
    IniPyStore* self = (IniPyStore*)object;
    PyObject* name = NULL;
    /* The check comes first, so that no path is converted, and none has to be released, when the
       store is busy. */
    if (ini_py_ready(self) < 0 || !PyUnicode_FSConverter(path, &name)) {
        return NULL;
    }
    int done = ini_store_set_write_layer(self->store, PyBytes_AsString(name));
    Py_DECREF(name);
    if (!done) {
        return ini_py_raise_last(self->store, 0);
    }
    Py_RETURN_NONE;
}

/* Lists one step of inifile.Layers, a tuple of bytes as the package makes
 * it: ("file", path), ("dropins", folder, suffix) or ("search", folders,
 * name, suffix). 1 when listed, 0 when the library refused (its last error
 * says why), -1 with an error set. */
static int ini_py_add_step(IniStore* store, PyObject* step)
{
    const char* kind = NULL;
    const char* first = NULL;
    const char* name = NULL;
    const char* suffix = NULL;
    PyObject* folders = NULL;
    /* word is borrowed from the tuple. The size is tested before the item is fetched, so a wrong
       object gives the TypeError below and not an IndexError. */
    PyObject* word = PyTuple_Check(step) && PyTuple_Size(step) >= 2 ? PyTuple_GetItem(step, 0) : NULL;
    if (word == NULL || !PyUnicode_Check(word)) {
        PyErr_SetString(PyExc_TypeError, "a step of layers is a tuple made by inifile.Layers");
        return -1;
    }
    if (PyUnicode_CompareWithASCIIString(word, "file") == 0) {
        /* The format y gives a pointer into the bytes object held by the tuple, valid while the
           caller keeps the step, and refuses bytes with a NUL inside. The result is the library's
           answer, or -1 with the parser's error set. */
        return PyArg_ParseTuple(step, "sy:file", &kind, &first) ? ini_store_add_layer(store, first) : -1;
    }
    if (PyUnicode_CompareWithASCIIString(word, "dropins") == 0) {
        return PyArg_ParseTuple(step, "syy:dropins", &kind, &first, &suffix)
                   ? ini_store_add_dropins(store, first, suffix)
                   : -1;
    }
    /* A step that is neither of the two words above is parsed as a search, so its shape decides
       whether it is accepted. */
    if (!PyArg_ParseTuple(step, "sO!yy:search", &kind, &PyTuple_Type, &folders, &name, &suffix)) {
        return -1;
    }
    Py_ssize_t count = PyTuple_Size(folders);
    /* The library takes the number of folders as an int, so the count has to fit before the cast
       below. */
    if (count > INT_MAX) {
        PyErr_SetString(PyExc_OverflowError, "too many folders");
        return -1;
    }
    /* The one element extra keeps the size above zero for an empty tuple of folders. */
    const char** names = PyMem_Calloc((size_t)count + 1, sizeof *names);
    if (names == NULL) {
        PyErr_NoMemory();
        return -1;
    }
    int result = 1;
    for (Py_ssize_t i = 0; i < count && result > 0; ++i) {
        char* folder = NULL;
        /* With no size pointer, this call raises ValueError for a NUL inside the bytes and
           TypeError for another type, so a folder name is not cut short on its way to the library. */
        if (PyBytes_AsStringAndSize(PyTuple_GetItem(folders, i), &folder, NULL) < 0) {
            result = -1;
        }
        names[i] = folder;
    }
    if (result > 0) {
        result = ini_store_add_search(store, names, (int)count, name, suffix);
    }
    /* Frees the array alone; the texts in it belong to the bytes objects of the step. */
    PyMem_Free((void*)names);
    return result;
}

static PyObject* ini_py_load_layers(PyObject* module, PyObject* args, PyObject* kwargs)
{
    (void)module;
    static char* names[] = {"steps", "options", NULL};
    PyObject* steps = NULL;
    unsigned options = INI_PY_DEFAULT_OPTIONS;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O!|$O&:_load_layers", names, &PyList_Type, &steps,
                                     ini_py_options_arg, &options)) {
        return NULL;
    }
    IniPyStore* self = ini_py_store_new(options, Py_None);
    if (self == NULL) {
        return NULL;
    }
    /* The layers are listed in the order of the steps, and all of them before
       ini_store_load_layers reads a file. */
    for (Py_ssize_t i = 0; i < PyList_Size(steps); ++i) {
        int listed = ini_py_add_step(self->store, PyList_GetItem(steps, i));
        if (listed <= 0) {
            /* Only a 0 is the library's refusal; for -1 the Python error is set already and must
               not be replaced. */
            if (listed == 0) {
                ini_py_raise_last(self->store, 0);
            }
            Py_DECREF(self);
            return NULL;
        }
    }
    /* No other thread can reach the new store yet. */
    PyThreadState* thread = PyEval_SaveThread();
    int loaded = ini_store_load_layers(self->store, options);
    PyEval_RestoreThread(thread);
    if (!loaded) {
        ini_py_raise_last(self->store, 1);
        Py_DECREF(self);
        return NULL;
    }
    return (PyObject*)self;
}

static PyObject* ini_py_store_repr(PyObject* object)
{
    IniPyStore* self = (IniPyStore*)object;
    /* The path is shown by its repr, so a store without a file shows None there and a path appears
       in quotes. */
    return PyUnicode_FromFormat("<inifile.Store %R, %d sections>", self->path, self->store->sectionCount);
}

/* ---- Sections of one name (SECTION_BLOCKS) -------------------------------- */

/* A block view holds no pointer into the store: it finds its block by name
 * and index at each use, so that no removal leaves it dangling. A removal
 * of a block moves the later ones of its name down an index; each block
 * view made before one raises IndexError rather than show another block. */
static IniSection* ini_py_block_of(IniPySection* self)
{
    /* Undoes the shift made by ini_py_block_view: block 1 is index 0, because 0 marks a view by
       name. */
    int index = self->block - 1;
    /* The count belongs to the store as a whole, so removing one block outdates the block views of
       other names as well. A view taken at count 0 raises once remove_block has made it 1, even if
       its own index did not move. */
    if (self->removals != self->owner->removals) {
        PyErr_Format(PyExc_IndexError, "block %d of %R: a block was removed since the view was taken", index,
                     self->name);
        return NULL;
    }
    IniSection* section = ini_store_find_block(self->owner->store, ini_py_bytes(self->bytes), index);
    /* Still needed after the count matches: remove_section can take the blocks of a name away
       without raising the count of removals. */
    if (section == NULL) {
        PyErr_Format(PyExc_IndexError, "block %d of %R is gone", index, self->name);
    }
    return section;
}

/* The section the view names, or null while the store holds none; a block
 * view's block, or null with IndexError once it is gone. */
static IniSection* ini_py_section_of(IniPySection* self)
{
    /* The two kinds report absence differently: a block view sets IndexError, a view by name
       returns null without an error. Callers therefore test PyErr_Occurred where they take null
       for an empty section. */
    if (self->block != 0) {
        return ini_py_block_of(self);
    }
    return ini_store_find_section(self->owner->store, ini_py_bytes(self->bytes));
}

/* A new view of the block at `index` of the name `name`, whose library
 * form `bytes` it takes over (either way). */
static PyObject* ini_py_block_view(IniPyStore* self, PyObject* name, PyObject* bytes, int index)
{
    PyTypeObject* type = (PyTypeObject*)ini_py_section_type;
    allocfunc alloc = (allocfunc)PyType_GetSlot(type, Py_tp_alloc);
    IniPySection* view = (IniPySection*)alloc(type, 0);
    if (view == NULL) {
        /* bytes is released here because the caller gave it up whatever the outcome, and must not
           touch it again after the call. */
        Py_DECREF(bytes);
        return NULL;
    }
    Py_INCREF(self);
    view->owner = self;
    Py_INCREF(name);
    view->name = name;
    view->bytes = bytes;
    /* Stored one higher than the index, so that the first block is not mistaken for a view by
       name. */
    view->block = index + 1;
    /* Remembers how many removals the store had seen; ini_py_block_of compares it at each use. */
    view->removals = self->removals;
    return (PyObject*)view;
}

/* The view that items() pairs with the section at `position` of the store:
 * by name, but a block view where several sections hold the name, so that
 * each pair shows its own section rather than the first of the name. */
static PyObject* ini_py_item_view(IniPyStore* self, PyObject* name, Py_ssize_t position)
{
    const IniSection* section = self->store->firstSection;
    /* Goes to the record that the name came from, since the name alone cannot tell equal headers
       apart. */
    for (Py_ssize_t i = 0; i < position && section != NULL; ++i) {
        section = section->next;
    }
    PyObject* bytes = NULL;
    if (ini_py_text_arg(name, "a section name", &bytes) < 0) {
        return NULL;
    }
    const char* text = ini_py_bytes(bytes);
    int index = 0;
    /* Steps through the sections of this name until it meets that very record, compared by
       address. With Interface, Peer, Peer and position 2, index 0 is the first Peer and does not
       match, index 1 does, and the result is the block view 1 of Peer. */
    const IniSection* found = ini_store_find_block(self->store, text, 0);
    while (found != NULL && found != section) {
        found = ini_store_find_block(self->store, text, ++index);
    }
    /* A name held once gets the plain view by name: index is 0 and there is no block 1. For the
       first of two Peer sections index is 0 too, but block 1 exists, so it gets a block view. */
    if (found == NULL || (index == 0 && ini_store_find_block(self->store, text, 1) == NULL)) {
        /* Released because ini_py_store_subscript converts the name anew for its own view. */
        Py_DECREF(bytes);
        return ini_py_store_subscript((PyObject*)self, name);
    }
    return ini_py_block_view(self, name, bytes, index);
}

static int ini_py_block_count(IniPyStore* self, const char* name)
{
    int count = 0;
    /* Asks for one index after another until there is no block. The bound keeps the highest index
       low enough for ini_py_block_view to add 1 to it without overflow. */
    while (count < INT_MAX - 1 && ini_store_find_block(self->store, name, count) != NULL) {
        ++count;
    }
    return count;
}

static PyObject* ini_py_blocks(PyObject* object, PyObject* name)
{
    IniPyStore* self = (IniPyStore*)object;
    PyObject* bytes = NULL;
    if (ini_py_ready(self) < 0 || ini_py_text_arg(name, "a section name", &bytes) < 0) {
        return NULL;
    }
    int count = ini_py_block_count(self, ini_py_bytes(bytes));
    PyObject* views = PyList_New(count);
    for (int i = 0; i < count && views != NULL; ++i) {
        /* Each ini_py_block_view takes over one reference, so one is added per view and the
           function's own is released after the loop. The views share a single bytes object. */
        Py_INCREF(bytes);
        PyObject* view = ini_py_block_view(self, name, bytes, i);
        if (view == NULL) {
            Py_CLEAR(views);
        } else {
            PyList_SetItem(views, i, view);
        }
    }
    Py_DECREF(bytes);
    return views;
}

static PyObject* ini_py_block(PyObject* object, PyObject* args)
{
    IniPyStore* self = (IniPyStore*)object;
    PyObject* name = NULL;
    int index = 0;
    PyObject* bytes = NULL;
    if (!PyArg_ParseTuple(args, "Oi:block", &name, &index) || ini_py_ready(self) < 0 ||
        ini_py_text_arg(name, "a section name", &bytes) < 0) {
        return NULL;
    }
    int count = ini_py_block_count(self, ini_py_bytes(bytes));
    /* Counts negative indexes from the end, as a Python list does. With 3 blocks, -1 becomes 2 and
       -3 becomes 0, while -4 becomes -1 and is refused below. */
    int at = index < 0 ? index + count : index;
    if (at < 0 || at >= count) {
        Py_DECREF(bytes);
        /* Names the index as the caller wrote it, not the converted one. */
        PyErr_Format(PyExc_IndexError, "no block %d of %R: the store holds %d", index, name, count);
        return NULL;
    }
    return ini_py_block_view(self, name, bytes, at);
}

static PyObject* ini_py_add_block(PyObject* object, PyObject* args, PyObject* kwargs)
{
    IniPyStore* self = (IniPyStore*)object;
    static char* names[] = {"name", "comment", NULL};
    PyObject* name = NULL;
    /* Null means that no comment was given, and the library then gets an empty text. None as the
       argument is not the same: ini_py_text_arg refuses it with TypeError. */
    PyObject* comment = NULL;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O:add_block", names, &name, &comment) || ini_py_ready(self) < 0) {
        return NULL;
    }
    PyObject* bytes = NULL;
    PyObject* comment_bytes = NULL;
    if (ini_py_text_arg(name, "a section name", &bytes) < 0) {
        return NULL;
    }
    if (comment != NULL && ini_py_text_arg(comment, "a comment", &comment_bytes) < 0) {
        Py_DECREF(bytes);
        return NULL;
    }
    /* Points into bytes, which is kept until the new view takes it over, as the count of blocks at
       the end still uses the text. */
    const char* text = ini_py_bytes(bytes);
    IniSection* added =
        ini_store_add_block(self->store, text, comment_bytes != NULL ? ini_py_bytes(comment_bytes) : "");
    Py_XDECREF(comment_bytes);
    if (added == NULL) {
        Py_DECREF(bytes);
        return ini_py_raise_last(self->store, 0);
    }
    /* The new block stands last of its name. */
    return ini_py_block_view(self, name, bytes, ini_py_block_count(self, text) - 1);
}

/* The section a view of this store shows, for remove_block: null with an
 * error set when it is no view of the store or shows none. */
static IniSection* ini_py_view_arg(const IniPyStore* self, PyObject* object)
{
    /* The type is checked before the cast, since the fields read below exist in a Section alone. */
    if (!PyObject_TypeCheck(object, (PyTypeObject*)ini_py_section_type)) {
        PyErr_Format(PyExc_TypeError, "a section must be an inifile.Section, not %R", (PyObject*)Py_TYPE(object));
        return NULL;
    }
    IniPySection* view = (IniPySection*)object;
    /* The section goes to a library call on this store, so it has to be a record of this store.
       Another store's view is refused even where the names are equal. */
    if (view->owner != self) {
        PyErr_SetString(PyExc_ValueError, "the section is a view of another store");
        return NULL;
    }
    IniSection* section = ini_py_section_of(view);
    /* A view by name gives null without an error when its section is gone, so the KeyError is set
       here; a block view has set its IndexError already. */
    if (section == NULL && !PyErr_Occurred()) {
        PyErr_SetObject(PyExc_KeyError, view->name);
    }
    return section;
}

static PyObject* ini_py_remove_block(PyObject* object, PyObject* view)
{
    IniPyStore* self = (IniPyStore*)object;
    /* The save check comes first, because ini_py_view_arg already searches the store's records. */
    IniSection* section = ini_py_ready(self) < 0 ? NULL : ini_py_view_arg(self, view);
    if (section == NULL) {
        return NULL;
    }
    if (!ini_store_remove_block(self->store, section)) {
        return ini_py_raise_last(self->store, 0);
    }
    /* Raised after a successful removal alone, so a refused one leaves the existing block views in
       use. From here on the view passed in is outdated as well, if it was a block view. */
    ++self->removals;
    Py_RETURN_NONE;
}

/* The last value of `key` in the view's section, as ini_py_value gives it
 * for a section by name. */
static PyObject* ini_py_view_value(IniPySection* self, PyObject* key, int missing)
{
    /* Does not check for a running save itself. The callers have done so: the subscript, the in
       operator and get directly, items() through ini_py_section_keys. */
    if (self->block == 0) {
        return ini_py_value(self->owner, self->name, key, missing);
    }
    PyObject* key_bytes = NULL;
    const IniSection* section = ini_py_block_of(self);
    if (section == NULL || ini_py_text_arg(key, "a key", &key_bytes) < 0) {
        return NULL;
    }
    const IniEntry* entry = ini_find_entry(section, ini_py_bytes(key_bytes));
    Py_DECREF(key_bytes);
    if (entry != NULL) {
        /* entry belongs to the store and not to key_bytes, so it is still good after the release
           above. */
        return ini_py_str(ini_entry_value(entry));
    }
    if (missing) {
        PyErr_SetObject(PyExc_KeyError, key);
    }
    return NULL;
}

/* ini_py_typed of a block view. */
static PyObject* ini_py_block_typed(IniPySection* self, PyObject* key, PyObject* fallback, enum IniPyType type)
{
    PyObject* key_bytes = NULL;
    /* The conditional keeps ini_py_block_of from running during a save; either way a null section
       means that an error is set. */
    const IniSection* section = ini_py_ready(self->owner) < 0 ? NULL : ini_py_block_of(self);
    if (section == NULL || ini_py_text_arg(key, "a key", &key_bytes) < 0) {
        return NULL;
    }
    const IniEntry* entry = ini_find_entry(section, ini_py_bytes(key_bytes));
    Py_DECREF(key_bytes);
    long number = 0;
    double real = 0;
    int truth = 0;
    /* Answers as the store-wide reads in ini_py_typed do: above 0 read, 0 absent, below 0 not of
       the type. */
    int found = type == INI_PY_INT     ? ini_entry_read_long(entry, &number)
                : type == INI_PY_FLOAT ? ini_entry_read_double(entry, &real)
                                       : ini_entry_read_bool(entry, &truth);
    if (found > 0) {
        return type == INI_PY_INT     ? PyLong_FromLong(number)
               : type == INI_PY_FLOAT ? PyFloat_FromDouble(real)
                                      : PyBool_FromLong(truth);
    }
    if (found < 0) {
        PyObject* value = ini_py_str(ini_entry_value(entry));
        if (value != NULL) {
            PyErr_Format(PyExc_ValueError, "[%U] %U = %R is not %s", self->name, key, value, ini_py_type_names[type]);
            Py_DECREF(value);
        }
        return NULL;
    }
    /* The block itself was found above, so what is absent here is the key, and the KeyError names
       it. */
    if (fallback == NULL) {
        PyErr_SetObject(PyExc_KeyError, key);
        return NULL;
    }
    Py_INCREF(fallback);
    return fallback;
}

/* A set or add through a view: by name, as Store.set and Store.add, for a
 * view by name; on its block for a block view. 0, or -1 with an error. */
static int ini_py_view_change(IniPySection* self, PyObject* key, PyObject* value, enum IniPyChange change)
{
    /* By name, the change takes the same route as Store.set and Store.add, with the same refusals.
       The code below passes the section record itself, so it reaches one block among several of
       the name. */
    if (self->block == 0) {
        return ini_py_change_store(self->owner, self->name, key, value, change);
    }
    IniStore* store = self->owner->store;
    PyObject* key_bytes = NULL;
    PyObject* value_bytes = NULL;
    IniSection* section = ini_py_ready(self->owner) < 0 ? NULL : ini_py_block_of(self);
    int result = -1;
    if (section != NULL && ini_py_text_arg(key, "a key", &key_bytes) == 0 &&
        ini_py_text_arg(value, "a value", &value_bytes) == 0) {
        const char* k = ini_py_bytes(key_bytes);
        const char* v = ini_py_bytes(value_bytes);
        /* A replace does not occur for views, so the choice is between an add and a set. */
        int done = change == INI_PY_ADD ? ini_store_add_block_value(store, section, k, v)
                                        : ini_store_set_block_value(store, section, k, v);
        if (done) {
            result = 0;
        } else {
            ini_py_raise_last(store, 0);
        }
    }
    Py_XDECREF(key_bytes);
    Py_XDECREF(value_bytes);
    return result;
}

/* A removal of a key through a view: 1 when removed, 0 when absent, -1 with
 * an error set. */
static int ini_py_view_remove(IniPySection* self, PyObject* key)
{
    /* The by-name route brings its own save check and its own way of telling a refusal from an
       absent key. */
    if (self->block == 0) {
        return ini_py_remove_record(self->owner, self->name, key);
    }
    PyObject* key_bytes = NULL;
    IniSection* section = ini_py_ready(self->owner) < 0 ? NULL : ini_py_block_of(self);
    if (section == NULL || ini_py_text_arg(key, "a key", &key_bytes) < 0) {
        return -1;
    }
    int removed = ini_store_remove_block_entry(self->owner->store, section, ini_py_bytes(key_bytes));
    Py_DECREF(key_bytes);
    return removed;
}

static PyObject* ini_py_section_change(PyObject* object, PyObject* args, enum IniPyChange change, const char* format)
{
    PyObject* key = NULL;
    PyObject* value = NULL;
    /* Parsing and changing share one condition: both leave an error set when they fail, and the
       change does not run on arguments that were not parsed. */
    if (!PyArg_ParseTuple(args, format, &key, &value) ||
        ini_py_view_change((IniPySection*)object, key, value, change) < 0) {
        return NULL;
    }
    Py_RETURN_NONE;
}

static PyObject* ini_py_section_set(PyObject* self, PyObject* args)
{
    return ini_py_section_change(self, args, INI_PY_SET, "OO:set");
}

static PyObject* ini_py_section_add(PyObject* self, PyObject* args)
{
    return ini_py_section_change(self, args, INI_PY_ADD, "OO:add");
}

static PyObject* ini_py_section_remove(PyObject* object, PyObject* key)
{
    int removed = ini_py_view_remove((IniPySection*)object, key);
    return removed < 0 ? NULL : PyBool_FromLong(removed);
}

static PyObject* ini_py_section_index(PyObject* object, void* unused)
{
    (void)unused;
    const IniPySection* self = (const IniPySection*)object;
    if (self->block == 0) {
        Py_RETURN_NONE;
    }
    /* Gives back the index counted from 0, the number that Store.block takes. */
    return PyLong_FromLong(self->block - 1);
}

/* Functions with keywords have a third parameter, so they are cast through a plain function
   pointer to the table's type, and METH_KEYWORDS makes Python call them with it. The first line of
   each docstring up to the two dashes is read by Python as the signature, so it has to keep that
   form. */
static PyMethodDef ini_py_store_methods[] = {
    {"save", (PyCFunction)(void (*)(void))ini_py_save, METH_VARARGS | METH_KEYWORDS,
     "save(path=None)\n--\n\n"
     "Writes the store to the file it was loaded from by the library's safe save:\n"
     "a complete, synced copy renamed over the old file, which keeps its owner,\n"
     "mode, access control list and extended attributes; a file read with options\n"
     "comes back byte for byte but for the lines that changed. With path, writes\n"
     "there instead. Raises inifile.Error, leaving the old file as it was."},
    {"dumps", ini_py_dumps, METH_NOARGS,
     "dumps()\n--\n\n"
     "The bytes that a save writes. Raises inifile.RefusedError for a store that\n"
     "would not read back as it is."},
    {"get", (PyCFunction)(void (*)(void))ini_py_get, METH_VARARGS | METH_KEYWORDS,
     "get(section, key, default=None)\n--\n\n"
     "The last value of key in section, or default when either is absent; \"\"\n"
     "for a key alone on its line (BARE_KEYS), as for \"key=\": has_value tells them\n"
     "apart."},
    {"getint", (PyCFunction)(void (*)(void))ini_py_getint, METH_VARARGS | METH_KEYWORDS,
     "getint(section, key, *, fallback=...)\n--\n\n"
     "The value as an int: decimal, or hexadecimal after 0x; nothing trimmed.\n"
     "fallback, when given, for an absent section or key, else KeyError;\n"
     "ValueError for a value that is not an integer."},
    {"getfloat", (PyCFunction)(void (*)(void))ini_py_getfloat, METH_VARARGS | METH_KEYWORDS,
     "getfloat(section, key, *, fallback=...)\n--\n\n"
     "The value as a float, read in the C locale (no inf or nan); fallback or\n"
     "KeyError when absent, ValueError for a value that is not a number."},
    {"getboolean", (PyCFunction)(void (*)(void))ini_py_getboolean, METH_VARARGS | METH_KEYWORDS,
     "getboolean(section, key, *, fallback=...)\n--\n\n"
     "True for 1, true, yes, on; False for 0, false, no, off (any letter case);\n"
     "fallback or KeyError when absent, ValueError for any other value."},
    {"values", ini_py_values, METH_VARARGS,
     "values(section, key)\n--\n\n"
     "Every value of key in section, one per assignment in file order (a unit's\n"
     "After= lines); an empty list when the section or the key is absent."},
    {"set", ini_py_set, METH_VARARGS,
     "set(section, key, value)\n--\n\n"
     "Sets key to value, rewriting its line in its own layout and keeping its\n"
     "comment; adds the key (and the section) where absent. Raises\n"
     "inifile.RefusedError, changing nothing, for a key with several values\n"
     "(reason SEVERAL_VALUES: see add and replace) or a text that would not read\n"
     "back."},
    {"add", ini_py_add, METH_VARARGS,
     "add(section, key, value)\n--\n\n"
     "Adds one more assignment of key right after its last one (a unit's\n"
     "ExecStart=), or the key where absent. Raises inifile.RefusedError, changing\n"
     "nothing, for a text that would not read back."},
    {"replace", ini_py_replace, METH_VARARGS,
     "replace(section, key, value)\n--\n\n"
     "Leaves key with one assignment, of value, where its first stood; every\n"
     "later one is removed with its lines. Raises inifile.RefusedError as set does\n"
     "but never for several values."},
    {"remove", ini_py_remove, METH_VARARGS,
     "remove(section, key)\n--\n\n"
     "Removes key with every assignment of it and the comment above each: True\n"
     "when removed, False when absent. In a store of layers, raises\n"
     "inifile.RefusedError (reason NO_LAYER, or SHADOWED with .file and .line)\n"
     "where the key would stay: see reset."},
    {"remove_value", ini_py_remove_value, METH_VARARGS,
     "remove_value(section, key, value)\n--\n\n"
     "Removes each assignment of key whose value is value (compared byte for\n"
     "byte, whatever the options), each with the comment above it; the key's\n"
     "other assignments stay where they stand, with theirs (a unit's middle\n"
     "Environment= line goes alone). Returns how many it removed: 0 when none\n"
     "matched or the section or key is absent. Raises inifile.Error where the\n"
     "library refuses the removal."},
    {"remove_section", ini_py_remove_section, METH_O,
     "remove_section(name)\n--\n\n"
     "Removes the section with all its keys and every header of it: True when\n"
     "removed, False when absent. In a store of layers, raises\n"
     "inifile.RefusedError (SHADOWED, .file) where another layer holds it."},
    {"sections", ini_py_sections, METH_NOARGS,
     "sections()\n--\n\n"
     "The section names in file order, the keys before the first header (with\n"
     "GLOBAL_KEYS) under the name \"\"."},
    {"keys", ini_py_sections, METH_NOARGS, "keys()\n--\n\nThe section names in file order, as sections()."},
    {"has_value", ini_py_has_value, METH_VARARGS,
     "has_value(section, key)\n--\n\n"
     "False for a key alone on its line (read or added with BARE_KEYS), whose\n"
     "value reads as \"\" (store[section][key], get, values), True for every\n"
     "other key, \"key=\" included; of the key's last assignment. KeyError when\n"
     "the section or the key is absent."},
    {"add_bare_key", ini_py_add_bare_key, METH_VARARGS,
     "add_bare_key(section, key)\n--\n\n"
     "Adds key alone, without a value, as add adds an assignment. Raises\n"
     "inifile.RefusedError (reason BARE_KEY) in a store read without BARE_KEYS,\n"
     "and for a key that would not read back as a key alone."},
    {"reset", ini_py_reset, METH_VARARGS,
     "reset(section, key)\n--\n\n"
     "Leaves key with one empty assignment (\"key=\"), which in a list setting\n"
     "drops the assignments before it (read_list): in the write layer of a store\n"
     "of layers, where it is what takes against a layer below. Raises as replace\n"
     "does, and inifile.RefusedError (reason SHADOWED, .file, .line) where a\n"
     "layer above assigns the key."},
    {"layers", ini_py_layers, METH_NOARGS,
     "layers()\n--\n\n"
     "The layers of a store read by inifile.Layers, lowest first, each an\n"
     "inifile.Layer (file, state: an inifile.LayerState); [] for a store of one\n"
     "file."},
    {"origins", ini_py_origins, METH_VARARGS,
     "origins(section, key)\n--\n\n"
     "Every assignment of key in section, in layer then line order, each an\n"
     "inifile.Origin (file, line, layer, wins): file and line None where no file\n"
     "holds it yet (file None after loads, line None in a store by the strict\n"
     "format), wins True for the one a lookup gives. Works on a store of one file\n"
     "too (layer 0)."},
    {"read_list", ini_py_read_list, METH_VARARGS,
     "read_list(section, key)\n--\n\n"
     "The list that a list setting means: every value of key in the order of\n"
     "origins(), an empty assignment dropping those before it."},
    {"write_to", ini_py_write_to, METH_O,
     "write_to(path)\n--\n\n"
     "Names the layer that the edits change and save() writes: a layer that is\n"
     "read or missing, or a new drop-in of a listed folder of drop-ins ending in\n"
     "its suffix (the save makes its folder). Until then every edit of a store of\n"
     "layers is refused with reason NO_LAYER; so is any other file here."},
    {"items", ini_py_store_items, METH_NOARGS,
     "items()\n--\n\n"
     "(name, section view) for each section, in file order: a block view (see\n"
     "block) for each section of a name that several hold."},
    {"blocks", ini_py_blocks, METH_O,
     "blocks(name)\n--\n\n"
     "A view of each section named name, in file order: with SECTION_BLOCKS\n"
     "each header opens a section of its own (a WireGuard file's [Peer]s); an\n"
     "empty list when none. See block for what a block view is."},
    {"block", ini_py_block, METH_VARARGS,
     "block(name, index)\n--\n\n"
     "A view of the section at index (from 0; negative from the last) among\n"
     "those named name, in file order; IndexError where there is none. The view\n"
     "finds its block by name and index at each use, and edits it alone: set,\n"
     "add, remove, section[key] = value, del. Every block view taken before a\n"
     "remove_block raises IndexError, as does one whose block is gone: take it\n"
     "again. store[name] stays the first section of the name, edited by name:\n"
     "refused with reason SEVERAL_SECTIONS while several hold it."},
    {"add_block", (PyCFunction)(void (*)(void))ini_py_add_block, METH_VARARGS | METH_KEYWORDS,
     "add_block(name, comment=\"\")\n--\n\n"
     "Adds a section named name, with comment above its header, after the\n"
     "file's last line, whether or not sections of the name exist, and returns\n"
     "its block view (the last of the name). Raises inifile.RefusedError for a\n"
     "text that would not read back, and with reason SEVERAL_SECTIONS for a\n"
     "name the store holds when read without SECTION_BLOCKS."},
    {"remove_block", ini_py_remove_block, METH_O,
     "remove_block(section)\n--\n\n"
     "Removes the section that a view of this store shows (a block view's\n"
     "block; store[name]'s first section of the name) with its header, the\n"
     "comment above it and its keys; the other sections of the name stay.\n"
     "Every block view taken before it then raises IndexError. KeyError or\n"
     "IndexError for a view that shows no section."},
    {NULL, NULL, 0, NULL},
};

/* The null setters make both attributes read-only. */
static PyGetSetDef ini_py_store_getset[] = {
    {"path", ini_py_store_path, NULL,
     "The file the store was loaded from, as given to load; None after loads and\n"
     "for layers.",
     NULL},
    {"options", ini_py_store_options, NULL, "The options the store was read with.", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

/* With keys() and Py_mp_subscript the store has what dict() asks of a mapping. Py_mp_ass_subscript
   supports del alone, since ini_py_store_ass_subscript refuses a value. */
static PyType_Slot ini_py_store_slots[] = {
    {Py_tp_doc, "A file's sections and keys, read by inifile.load or inifile.loads, or several\n"
                "files' merged view, read by inifile.Layers.\n\n"
                "store[section] is a view of one section; iterating gives the section names\n"
                "in file order. One store is used by one thread at a time."},
    {Py_tp_new, ini_py_no_new},
    {Py_tp_dealloc, ini_py_store_dealloc},
    {Py_tp_repr, ini_py_store_repr},
    {Py_tp_iter, ini_py_store_iter},
    {Py_tp_methods, ini_py_store_methods},
    {Py_tp_getset, ini_py_store_getset},
    {Py_mp_subscript, ini_py_store_subscript},
    {Py_mp_ass_subscript, ini_py_store_ass_subscript},
    {Py_mp_length, ini_py_store_len},
    {Py_sq_contains, ini_py_store_contains},
    {0, NULL},
};

/* Py_TPFLAGS_DEFAULT without the base type flag means that Python code cannot subclass Store, so
   the methods can rely on objects that ini_py_store_new made. */
static PyType_Spec ini_py_store_kind = {
    "inifile.Store", sizeof(IniPyStore), 0, Py_TPFLAGS_DEFAULT, ini_py_store_slots,
};

/* ---- A view of one section ------------------------------------------------ */

static void ini_py_section_dealloc(PyObject* object)
{
    IniPySection* self = (IniPySection*)object;
    PyTypeObject* type = Py_TYPE(object);
    /* May be the last reference to the store, in which case the store is freed here, together with
       its records. */
    Py_XDECREF(self->owner);
    Py_XDECREF(self->name);
    Py_XDECREF(self->bytes);
    freefunc free_object = (freefunc)PyType_GetSlot(type, Py_tp_free);
    free_object(object);
    Py_DECREF(type);
}

/* The keys of the section, each once, in the order of its first assignment. */
static PyObject* ini_py_section_keys(PyObject* object, PyObject* unused)
{
    (void)unused;
    IniPySection* self = (IniPySection*)object;
    if (ini_py_ready(self->owner) < 0) {
        return NULL;
    }
    const IniSection* section = ini_py_section_of(self);
    /* Null with an error is a lost block or a failed lookup. Null alone is a by-name view whose
       section has gone, which counts as an empty section and gives no keys. */
    if (section == NULL && PyErr_Occurred()) {
        return NULL;
    }
    PyObject* keys = PyList_New(0);
    /* Keys already listed, as bytes in lower case under ANY_CASE. The list itself keeps the
       spelling of the first assignment: with ANY_CASE, Host, Port, HOST gives Host and Port. */
    PyObject* seen = PySet_New(NULL);
    if (keys == NULL || seen == NULL) {
        Py_XDECREF(keys);
        Py_XDECREF(seen);
        return NULL;
    }
    int any_case = (self->owner->options & INI_READ_ANY_CASE) != 0;
    for (const IniEntry* entry = section != NULL ? section->firstEntry : NULL; entry != NULL && keys != NULL;
         entry = entry->next) {
        const char* text = ini_entry_key(entry);
        PyObject* folded = PyBytes_FromString(text);
        if (folded != NULL && any_case) {
            char* bytes = PyBytes_AsString(folded);
            for (char* c = bytes; *c != '\0'; ++c) {
                if (*c >= 'A' && *c <= 'Z') {
                    *c = (char)(*c - 'A' + 'a');
                }
            }
        }
        /* 1 for a key seen before, which is skipped, 0 for a new one, and -1 for an error, also
           when the copy above could not be made. Failures while adding are turned into -1 too, so
           one check ends the loop. */
        int known = folded != NULL ? PySet_Contains(seen, folded) : -1;
        if (known == 0) {
            PyObject* key = ini_py_str(text);
            if (key == NULL || PySet_Add(seen, folded) < 0 || PyList_Append(keys, key) < 0) {
                known = -1;
            }
            Py_XDECREF(key);
        }
        Py_XDECREF(folded);
        if (known < 0) {
            Py_CLEAR(keys);
        }
    }
    Py_DECREF(seen);
    return keys;
}

static PyObject* ini_py_section_item(PyObject* owner, PyObject* key, Py_ssize_t position)
{
    (void)position;
    /* The position is of no use here, because keys() lists a key once and the name is enough to
       look up its last value. With Host=a and later Host=b, items() gives Host with b. */
    return ini_py_view_value((IniPySection*)owner, key, 1);
}

static PyObject* ini_py_section_items(PyObject* object, PyObject* unused)
{
    return ini_py_pairs(object, ini_py_section_keys(object, unused), ini_py_section_item);
}

static PyObject* ini_py_section_iter(PyObject* self) { return ini_py_iterate(ini_py_section_keys(self, NULL)); }

static Py_ssize_t ini_py_section_len(PyObject* self)
{
    /* Counts distinct keys and not assignments, to agree with keys() and iteration; hence the list
       is built and thrown away. */
    PyObject* keys = ini_py_section_keys(self, NULL);
    if (keys == NULL) {
        return -1;
    }
    Py_ssize_t count = PyList_Size(keys);
    Py_DECREF(keys);
    return count;
}

static PyObject* ini_py_section_subscript(PyObject* object, PyObject* key)
{
    IniPySection* self = (IniPySection*)object;
    if (ini_py_ready(self->owner) < 0) {
        return NULL;
    }
    return ini_py_view_value(self, key, 1);
}

static int ini_py_section_contains(PyObject* object, PyObject* key)
{
    IniPySection* self = (IniPySection*)object;
    if (ini_py_ready(self->owner) < 0) {
        return -1;
    }
    /* As for a store, an object that is no str is simply not in the section. */
    if (!PyUnicode_Check(key)) {
        return 0;
    }
    PyObject* value = ini_py_view_value(self, key, 0);
    /* The value is not needed, only whether there was one. The comparison below looks at the
       pointer against null and not at the released object. */
    Py_XDECREF(value);
    return PyErr_Occurred() ? -1 : value != NULL;
}

static int ini_py_section_ass_subscript(PyObject* object, PyObject* key, PyObject* value)
{
    IniPySection* self = (IniPySection*)object;
    /* A null value is a del. Assignment goes the way of the set method, so it can raise the same
       refusals. */
    if (value != NULL) {
        return ini_py_view_change(self, key, value, INI_PY_SET);
    }
    int removed = ini_py_view_remove(self, key);
    if (removed == 0) {
        PyErr_SetObject(PyExc_KeyError, key);
    }
    return removed > 0 ? 0 : -1;
}

static PyObject* ini_py_section_get(PyObject* object, PyObject* args, PyObject* kwargs)
{
    IniPySection* self = (IniPySection*)object;
    static char* names[] = {"key", "default", NULL};
    PyObject* key = NULL;
    PyObject* fallback = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O:get", names, &key, &fallback) ||
        ini_py_ready(self->owner) < 0) {
        return NULL;
    }
    PyObject* value = ini_py_view_value(self, key, 0);
    /* The same rule as in ini_py_get: the default stands in for an absent key, not for a failed
       lookup such as an outdated block view. */
    if (value == NULL && !PyErr_Occurred()) {
        Py_INCREF(fallback);
        return fallback;
    }
    return value;
}

static PyObject* ini_py_section_typed(PyObject* object, PyObject* args, PyObject* kwargs, enum IniPyType type,
                                      const char* format)
{
    IniPySection* self = (IniPySection*)object;
    static char* names[] = {"key", "fallback", NULL};
    PyObject* key = NULL;
    PyObject* fallback = NULL;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, format, names, &key, &fallback)) {
        return NULL;
    }
    /* A block has to be read through its own record, since the store-wide reads go by the name.
       Both routes check for a running save themselves. */
    if (self->block != 0) {
        return ini_py_block_typed(self, key, fallback, type);
    }
    return ini_py_typed(self->owner, self->name, key, fallback, type);
}

static PyObject* ini_py_section_getint(PyObject* self, PyObject* args, PyObject* kwargs)
{
    return ini_py_section_typed(self, args, kwargs, INI_PY_INT, "O|$O:getint");
}

static PyObject* ini_py_section_getfloat(PyObject* self, PyObject* args, PyObject* kwargs)
{
    return ini_py_section_typed(self, args, kwargs, INI_PY_FLOAT, "O|$O:getfloat");
}

static PyObject* ini_py_section_getboolean(PyObject* self, PyObject* args, PyObject* kwargs)
{
    return ini_py_section_typed(self, args, kwargs, INI_PY_BOOL, "O|$O:getboolean");
}

static PyObject* ini_py_section_name(PyObject* object, void* unused)
{
    (void)unused;
    IniPySection* self = (IniPySection*)object;
    Py_INCREF(self->name);
    return self->name;
}

static PyObject* ini_py_section_repr(PyObject* object)
{
    const IniPySection* self = (const IniPySection*)object;
    /* The index is shown for block views alone, so the printed form tells the two kinds of view
       apart. */
    if (self->block != 0) {
        return PyUnicode_FromFormat("<inifile.Section %R %d>", self->name, self->block - 1);
    }
    return PyUnicode_FromFormat("<inifile.Section %R>", self->name);
}

/* Has no replace, values or has_value: those are reached through the store, by section name. */
static PyMethodDef ini_py_section_methods[] = {
    {"get", (PyCFunction)(void (*)(void))ini_py_section_get, METH_VARARGS | METH_KEYWORDS,
     "get(key, default=None)\n--\n\nThe last value of key, or default when absent."},
    {"getint", (PyCFunction)(void (*)(void))ini_py_section_getint, METH_VARARGS | METH_KEYWORDS,
     "getint(key, *, fallback=...)\n--\n\nAs Store.getint, in this section."},
    {"getfloat", (PyCFunction)(void (*)(void))ini_py_section_getfloat, METH_VARARGS | METH_KEYWORDS,
     "getfloat(key, *, fallback=...)\n--\n\nAs Store.getfloat, in this section."},
    {"getboolean", (PyCFunction)(void (*)(void))ini_py_section_getboolean, METH_VARARGS | METH_KEYWORDS,
     "getboolean(key, *, fallback=...)\n--\n\nAs Store.getboolean, in this section."},
    {"keys", ini_py_section_keys, METH_NOARGS,
     "keys()\n--\n\nThe keys, each once, in the order of their first assignment."},
    {"items", ini_py_section_items, METH_NOARGS,
     "items()\n--\n\n(key, last value) for each key, in the order of keys()."},
    {"set", ini_py_section_set, METH_VARARGS,
     "set(key, value)\n--\n\nAs Store.set, in this section: a block view's block alone."},
    {"add", ini_py_section_add, METH_VARARGS,
     "add(key, value)\n--\n\nAs Store.add, in this section: a block view's block alone."},
    {"remove", ini_py_section_remove, METH_O,
     "remove(key)\n--\n\nAs Store.remove, in this section: True when removed, False when absent."},
    {NULL, NULL, 0, NULL},
};

static PyGetSetDef ini_py_section_getset[] = {
    {"name", ini_py_section_name, NULL, "The section's name.", NULL},
    {"index", ini_py_section_index, NULL,
     "A block view's index among the sections of its name (Store.block); None for a view by name (store[name]).", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

/* The same set of slots as for Store, except that Py_mp_ass_subscript accepts a value here and
   sets the key. */
static PyType_Slot ini_py_section_slots[] = {
    {Py_tp_doc, "A view of one section of a store, looked up by its name at each use; a\n"
                "block view (Store.block, Store.blocks) by its name and index.\n\n"
                "section[key] is the key's last value (KeyError when absent; \"\" for a key\n"
                "alone on its line, as the library reads it: Store.has_value tells it from\n"
                "\"key=\"); assigning sets it as Store.set does and del removes it; iterating\n"
                "gives the keys once each."},
    {Py_tp_new, ini_py_no_new},
    {Py_tp_dealloc, ini_py_section_dealloc},
    {Py_tp_repr, ini_py_section_repr},
    {Py_tp_iter, ini_py_section_iter},
    {Py_tp_methods, ini_py_section_methods},
    {Py_tp_getset, ini_py_section_getset},
    {Py_mp_subscript, ini_py_section_subscript},
    {Py_mp_ass_subscript, ini_py_section_ass_subscript},
    {Py_mp_length, ini_py_section_len},
    {Py_sq_contains, ini_py_section_contains},
    {0, NULL},
};

static PyType_Spec ini_py_section_kind = {
    "inifile.Section", sizeof(IniPySection), 0, Py_TPFLAGS_DEFAULT, ini_py_section_slots,
};

/* ---- Reading without a store --------------------------------------------- */

/* The iterator that scan returns: the events it read, each handed out once,
 * then the error of the line it failed at, if any. */
typedef struct {
    /* Holds plain copies of what was read and no link to the file or the data, so the source may
       change or go while the events are handed out. */
    PyObject ob_base;
    PyObject* events; /* list; null once every event is handed out */
    /* Index in events of the next one to hand out; those before it have been replaced by None. */
    Py_ssize_t next;
    PyObject* error; /* the exception to raise after the last event, or null */
} IniPyScan;

/* What the scan's handler fills, under the interpreter lock. */
struct IniPyScanState {
    PyObject* events; /* list */
    /* Both the converter ini_py_limit_arg and the handler use -1 for no limit; a -1 given by the
       caller is refused. */
    Py_ssize_t limit; /* how many events to read; -1 for all */
    /* Tells a stop caused by a Python error from one caused by the limit, since the handler
       returns 0 for both. */
    int failed;       /* a Python error is set: the scan was stopped for it */
};

static PyObject* ini_py_span(const char* text, size_t length)
{
    /* The text is a stretch of a longer one and need not end in a NUL, so its length is passed
       instead of measured. A null text has to come with length 0, as the empty literal standing in
       for it holds no more. */
    return PyUnicode_DecodeUTF8(text != NULL ? text : "", (Py_ssize_t)length, "surrogateescape");
}

static PyObject* ini_py_span_or_none(const char* text, size_t length)
{
    /* Null means that the event has no such part, while a pointer with length 0 is an empty text.
       An entry before the first header thus has the section "" and a comment has None. */
    if (text == NULL) {
        Py_RETURN_NONE;
    }
    return ini_py_span(text, length);
}

/* Must agree with the rows of ini_py_event_fields and with the items that ini_py_event fills. */
#define INI_PY_EVENT_FIELDS 7

/* An inifile.Event with copies of the event's texts, which live for the
 * handler's call alone; null with an error set. */
static PyObject* ini_py_event(const IniScanEvent* event)
{
    PyObject* items[INI_PY_EVENT_FIELDS];
    /* The bounds keep the index inside ini_py_kind_members. A kind outside them is handed out as a
       plain int instead of a member. */
    if (event->kind >= INI_SCAN_SECTION && event->kind <= INI_SCAN_BLANK) {
        items[0] = ini_py_kind_members[event->kind];
        Py_INCREF(items[0]);
    } else {
        items[0] = PyLong_FromLong(event->kind);
    }
    /* From here on the results are not checked one by one: ini_py_struct finds a null among them
       and releases the rest. */
    items[1] = PyLong_FromLong(event->line);
    items[2] = PyLong_FromLong(event->lineCount);
    items[3] = ini_py_span(event->raw, event->rawLength);
    items[4] = ini_py_span_or_none(event->section, event->sectionLength);
    items[5] = ini_py_span_or_none(event->key, event->keyLength);
    items[6] = ini_py_span_or_none(event->value, event->valueLength);
    return ini_py_struct(ini_py_event_type, items, INI_PY_EVENT_FIELDS);
}

static int ini_py_scan_handler(void* user, const IniScanEvent* event)
{
    struct IniPyScanState* state = (struct IniPyScanState*)user;
    /* Matters for a limit of 0: the first event arrives with the list already full, and the scan
       stops without keeping it. */
    if (state->limit >= 0 && PyList_Size(state->events) >= state->limit) {
        return 0;
    }
    PyObject* item = ini_py_event(event);
    /* Returning 0 stops the scan, and failed tells ini_py_scan that the Python error set here is
       the one to raise. */
    if (item == NULL || PyList_Append(state->events, item) < 0) {
        Py_XDECREF(item);
        state->failed = 1;
        return 0;
    }
    Py_DECREF(item);
    /* Stopping at the last event wanted reads no line after it. */
    return state->limit < 0 || PyList_Size(state->events) < state->limit;
}

/* The limit of a scan: None for none, else a count from 0. */
static int ini_py_limit_arg(PyObject* limit, void* out)
{
    Py_ssize_t count = -1;
    if (limit != Py_None) {
        count = PyLong_AsSsize_t(limit);
        /* -1 is both a possible number and the failure value, so the error indicator decides. A
           real -1 goes on to the range check and gets ValueError. */
        if (count == -1 && PyErr_Occurred()) {
            return 0;
        }
        if (count < 0) {
            PyErr_Format(PyExc_ValueError, "limit must be None or at least 0, not %R", limit);
            return 0;
        }
    }
    *(Py_ssize_t*)out = count;
    return 1;
}

static PyObject* ini_py_scan(PyObject* module, PyObject* args, PyObject* kwargs)
{
    (void)module;
    static char* names[] = {"source", "options", "limit", NULL};
    PyObject* source = NULL;
    unsigned options = INI_PY_DEFAULT_OPTIONS;
    /* The limit starts at -1, so a call without the argument reads to the end; the converter runs
       only when the argument is given. */
    struct IniPyScanState state = {NULL, -1, 0};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$O&O&:scan", names, &source, ini_py_options_arg, &options,
                                     ini_py_limit_arg, &state.limit)) {
        return NULL;
    }
    PyObject* data = NULL;
    PyObject* path = NULL;
    /* bytes are the data itself and not a path, unlike in load. Exactly one of data and path is
       set after these branches, unless the copy of a bytearray failed, which is caught below. */
    if (PyBytes_Check(source)) {
        data = source;
        Py_INCREF(data);
    } else if (PyByteArray_Check(source)) {
        /* A copy: a finalizer that runs while the events are made could
         * resize the bytearray under the scan. */
        data = PyBytes_FromStringAndSize(PyByteArray_AsString(source), PyByteArray_Size(source));
    } else if (!PyUnicode_FSConverter(source, &path)) {
        return NULL;
    }
    if (data == NULL && path == NULL) {
        return NULL;
    }
    state.events = PyList_New(0);
    IniScanError error = {0, 0, 0};
    int scanned = 0;
    /* The interpreter lock is kept during the scan, unlike in load, because the handler makes
       Python objects at each event. */
    if (state.events != NULL && data != NULL) {
        scanned = ini_scan_buffer(PyBytes_AsString(data), (size_t)PyBytes_Size(data), options, ini_py_scan_handler,
                                  &state, &error);
    } else if (state.events != NULL) {
        scanned = ini_scan_file(PyBytes_AsString(path), options, ini_py_scan_handler, &state, &error);
    }
    Py_XDECREF(data);
    Py_XDECREF(path);
    /* In both cases a Python error is already set, so the library's own report of the stop is not
       looked at. */
    if (state.events == NULL || state.failed) {
        Py_XDECREF(state.events);
        return NULL;
    }
    PyObject* exception = NULL;
    /* STOPPED means that the limit was reached, which is a success: the iterator then ends after
       the last event without raising. */
    if (!scanned && error.reason != INI_REASON_STOPPED) {
        exception = ini_py_make_exception(error.reason, error.line, NULL, NULL, error.systemError, 1);
        /* A file that could not be opened or read gave nothing to hand
         * out: it raises at the call, as load does. */
        if (exception == NULL || (error.line == 0 && PyList_Size(state.events) == 0)) {
            Py_DECREF(state.events);
            return exception != NULL ? ini_py_raise_exception(exception) : NULL;
        }
    }
    PyTypeObject* type = (PyTypeObject*)ini_py_scan_type;
    allocfunc alloc = (allocfunc)PyType_GetSlot(type, Py_tp_alloc);
    IniPyScan* self = (IniPyScan*)alloc(type, 0);
    if (self == NULL) {
        Py_DECREF(state.events);
        Py_XDECREF(exception);
        return NULL;
    }
    /* Hands the references to the events and to the exception over to the iterator; exception is
       null when there is nothing to raise. */
    self->events = state.events;
    self->next = 0;
    self->error = exception;
    return (PyObject*)self;
}

static PyObject* ini_py_scan_next(PyObject* object)
{
    IniPyScan* self = (IniPyScan*)object;
    if (self->events != NULL && self->next < PyList_Size(self->events)) {
        /* The list lets go of each event as it is handed out, so that a
         * caller that keeps none holds one at a time. */
        PyObject* event = PyList_GetItem(self->events, self->next);
        /* Taken before the list's place is overwritten, since that drops the list's own reference,
           which may be the last one. */
        Py_INCREF(event);
        Py_INCREF(Py_None);
        PyList_SetItem(self->events, self->next, Py_None);
        ++self->next;
        return event;
    }
    /* Null from now on, so later calls skip the branch above and end at once. */
    Py_CLEAR(self->events);
    if (self->error != NULL) {
        /* Taken out of the object before it is raised, so it is raised once. A further call finds
           no error and returns null without one, which Python reads as the end of the iteration. */
        PyObject* error = self->error;
        self->error = NULL;
        return ini_py_raise_exception(error);
    }
    return NULL;
}

static void ini_py_scan_dealloc(PyObject* object)
{
    IniPyScan* self = (IniPyScan*)object;
    PyTypeObject* type = Py_TYPE(object);
    Py_XDECREF(self->events);
    /* An iterator dropped before its end still holds the exception, which is released here
       unraised. */
    Py_XDECREF(self->error);
    freefunc free_object = (freefunc)PyType_GetSlot(type, Py_tp_free);
    free_object(object);
    Py_DECREF(type);
}

static PyType_Slot ini_py_scan_slots[] = {
    {Py_tp_doc, "The events of one inifile.scan, each handed out once, then the error of the\n"
                "line the scan failed at, if any."},
    {Py_tp_new, ini_py_no_new},
    {Py_tp_dealloc, ini_py_scan_dealloc},
    {Py_tp_iter, PyObject_SelfIter},
    {Py_tp_iternext, ini_py_scan_next},
    {0, NULL},
};

static PyType_Spec ini_py_scan_kind = {
    "inifile.ScanIterator", sizeof(IniPyScan), 0, Py_TPFLAGS_DEFAULT, ini_py_scan_slots,
};

/* The order is the order of the fields in the tuple, and ini_py_event fills its array by the same
   positions. */
static PyStructSequence_Field ini_py_event_fields[] = {
    {"kind", "an inifile.EventKind: SECTION, ENTRY, COMMENT or BLANK"},
    {"line", "the line it starts at, 1 for the first"},
    {"line_count", "the lines it spans: 1 but for a continued value"},
    {"raw", "the text of the lines it spans, their line ends included"},
    {"section", "a header's name, or an entry's section (\"\" for the global keys); else None"},
    {"key", "an entry's key, as a load reads it; else None"},
    {"value", "an entry's value, as a load reads it (a continued value whole, its lines joined by LF); else None"},
    {NULL, NULL},
};

/* The count is how many fields are visible as tuple items, here all of them. */
static PyStructSequence_Desc ini_py_event_desc = {
    "inifile.Event",
    "One header, assignment, comment or blank line that inifile.scan read.",
    ini_py_event_fields,
    INI_PY_EVENT_FIELDS,
};

/* ---- The module ----------------------------------------------------------- */

static PyMethodDef ini_py_functions[] = {
    {"load", (PyCFunction)(void (*)(void))ini_py_load, METH_VARARGS | METH_KEYWORDS,
     "load(path, *, options=COMMON | LONG_TEXTS)\n--\n\n"
     "Reads the file at path into a new Store. options are the library's\n"
     "INI_READ_ flags (STRICT, 0, for its strict format). Raises\n"
     "inifile.NotFoundError for an absent file, inifile.ParseError for a line\n"
     "that breaks a rule (.line tells which), inifile.FileError for a file that\n"
     "cannot be read."},
    {"loads", (PyCFunction)(void (*)(void))ini_py_loads, METH_VARARGS | METH_KEYWORDS,
     "loads(data, *, options=COMMON | LONG_TEXTS)\n--\n\n"
     "Reads bytes (or a str, encoded as UTF-8) into a new Store, by the rules of\n"
     "a file; its save needs a path. Raises as load does."},
    {"_load_layers", (PyCFunction)(void (*)(void))ini_py_load_layers, METH_VARARGS | METH_KEYWORDS,
     "_load_layers(steps, *, options=COMMON | LONG_TEXTS)\n--\n\n"
     "The Store of inifile.Layers.load: lists the steps' layers, then reads them."},
    {"scan", (PyCFunction)(void (*)(void))ini_py_scan, METH_VARARGS | METH_KEYWORDS,
     "scan(source, *, options=COMMON | LONG_TEXTS, limit=None)\n--\n\n"
     "The lines of a file read without a store, for a program that wants none:\n"
     "an iterator of inifile.Event (kind, line, line_count, raw, section, key,\n"
     "value), one for each header, assignment (a continued value whole), comment\n"
     "and blank line, in file order, read by the rules of load with the same\n"
     "options. source is a path (str or os.PathLike), or the data itself as bytes\n"
     "or bytearray. The events are read at the call and held until handed out;\n"
     "limit stops the reading at that many, the rest of the file neither read\n"
     "nor checked. A file that cannot be opened raises at the call as load does;\n"
     "a failing line raises inifile.ParseError (.reason, .line) from the\n"
     "iterator, after the events of the lines before it."},
    {NULL, NULL, 0, NULL},
};

/* The size -1 says that the module keeps its state in global variables, the statics at the top,
   and so cannot be set up separately for several interpreters. */
static struct PyModuleDef ini_py_module = {
    PyModuleDef_HEAD_INIT,
    "inifile._inifile",
    "Read, query and edit INI files, keeping every other byte as it was.\n\n"
    "inifile.load(path) reads a file into a Store; store[section][key] is a value,\n"
    "store.set(section, key, value) changes one line, store.save() writes it back\n"
    "by a safe replace. Keys assigned several times (systemd units) keep every\n"
    "assignment: store.values(), store.add(), store.replace().",
    -1,
    ini_py_functions,
    NULL,
    NULL,
    NULL,
    NULL,
};

/* Becomes inifile.Reason. ini_py_reason looks numbers up in it for each error raised, so a reason
   missing here would surface as a ValueError from the enumeration instead of the intended error. */
static const struct IniPyConstant ini_py_reasons[] = {
    INI_PY_NAMED(INI_REASON_, NONE),
    INI_PY_NAMED(INI_REASON_, FILE_NOT_FOUND),
    INI_PY_NAMED(INI_REASON_, CANNOT_OPEN),
    INI_PY_NAMED(INI_REASON_, CANNOT_READ),
    INI_PY_NAMED(INI_REASON_, IS_FOLDER),
    INI_PY_NAMED(INI_REASON_, EMPTY_LINE),
    INI_PY_NAMED(INI_REASON_, NO_EQUALS),
    INI_PY_NAMED(INI_REASON_, NO_SECTION),
    INI_PY_NAMED(INI_REASON_, NO_BRACKET),
    INI_PY_NAMED(INI_REASON_, LINE_TOO_LONG),
    INI_PY_NAMED(INI_REASON_, NUL_BYTE),
    INI_PY_NAMED(INI_REASON_, COMMENT_TOO_LONG),
    INI_PY_NAMED(INI_REASON_, NAME_TOO_LONG),
    INI_PY_NAMED(INI_REASON_, NO_MEMORY),
    INI_PY_NAMED(INI_REASON_, WRITE_FAILED),
    INI_PY_NAMED(INI_REASON_, TEXT_TOO_LONG),
    INI_PY_NAMED(INI_REASON_, NULL_TEXT),
    INI_PY_NAMED(INI_REASON_, PARTIAL_STORE),
    INI_PY_NAMED(INI_REASON_, NO_FILE_NAME),
    INI_PY_NAMED(INI_REASON_, VALUE_EQUALS),
    INI_PY_NAMED(INI_REASON_, KEY_MARKER),
    INI_PY_NAMED(INI_REASON_, LINE_END_IN_TEXT),
    INI_PY_NAMED(INI_REASON_, COMMENT_MARKER),
    INI_PY_NAMED(INI_REASON_, EMPTY_SECTION_NAME),
    INI_PY_NAMED(INI_REASON_, END_OF_TEXT),
    INI_PY_NAMED(INI_REASON_, CANNOT_WRITE),
    INI_PY_NAMED(INI_REASON_, FILE_CHANGED),
    INI_PY_NAMED(INI_REASON_, EDGE_BLANK),
    INI_PY_NAMED(INI_REASON_, KEY_EQUALS),
    INI_PY_NAMED(INI_REASON_, SEVERAL_VALUES),
    INI_PY_NAMED(INI_REASON_, FILE_TOO_LARGE),
    INI_PY_NAMED(INI_REASON_, KEY_COLON),
    INI_PY_NAMED(INI_REASON_, VALUE_COMMENT),
    INI_PY_NAMED(INI_REASON_, GLOBAL_COMMENT),
    INI_PY_NAMED(INI_REASON_, STOPPED),
    INI_PY_NAMED(INI_REASON_, COMMENT_IN_VALUE),
    INI_PY_NAMED(INI_REASON_, BARE_KEY),
    INI_PY_NAMED(INI_REASON_, NO_LAYER),
    INI_PY_NAMED(INI_REASON_, SHADOWED),
    INI_PY_NAMED(INI_REASON_, BAD_REQUEST),
    INI_PY_NAMED(INI_REASON_, SEVERAL_SECTIONS),
    INI_PY_NAMED(INI_REASON_, WOULD_CONTINUE),
};

/* An IntEnum of the module named `name`: each of `count` numbers of `table`
 * by its name. */
static PyObject* ini_py_make_enum(const char* name, const struct IniPyConstant* table, size_t count, const char* doc)
{
    /* A list of (name, number) pairs, the form in which IntEnum accepts members when it is called
       like a function. */
    PyObject* members = PyList_New((Py_ssize_t)count);
    for (size_t i = 0; i < count && members != NULL; ++i) {
        PyObject* member = Py_BuildValue("(sl)", table[i].name, table[i].value);
        if (member == NULL) {
            Py_CLEAR(members);
        } else {
            PyList_SetItem(members, (Py_ssize_t)i, member);
        }
    }
    PyObject* module = PyImport_ImportModule("enum");
    PyObject* int_enum = module != NULL ? PyObject_GetAttrString(module, "IntEnum") : NULL;
    PyObject* result = NULL;
    if (int_enum != NULL && members != NULL) {
        PyObject* args = Py_BuildValue("(sO)", name, members);
        /* Without the module argument the enumeration would have to guess where it was defined.
           Naming the public package gives its members the right origin when they are shown or
           pickled. */
        PyObject* kwargs = Py_BuildValue("{ss}", "module", "inifile");
        if (args != NULL && kwargs != NULL) {
            result = PyObject_Call(int_enum, args, kwargs);
        }
        Py_XDECREF(args);
        Py_XDECREF(kwargs);
    }
    if (result != NULL) {
        /* The functional form takes no docstring, so it is attached afterwards. If that fails the
           class is dropped, and the caller sees null with the error set. */
        PyObject* text = PyUnicode_FromString(doc);
        if (text == NULL || PyObject_SetAttrString(result, "__doc__", text) < 0) {
            Py_CLEAR(result);
        }
        Py_XDECREF(text);
    }
    /* The pointers may be null here, when a step above failed, so one exit releases whatever was
       made. */
    Py_XDECREF(members);
    Py_XDECREF(int_enum);
    Py_XDECREF(module);
    return result;
}

/* The values are also used as indexes into ini_py_kind_members, so each must lie between 0 and
   INI_SCAN_BLANK. */
static const struct IniPyConstant ini_py_kinds[] = {
    INI_PY_NAMED(INI_SCAN_, SECTION),
    INI_PY_NAMED(INI_SCAN_, ENTRY),
    INI_PY_NAMED(INI_SCAN_, COMMENT),
    INI_PY_NAMED(INI_SCAN_, BLANK),
};

/* The scan's types: Event, EventKind with its members, the iterator. */
static int ini_py_add_scan_types(PyObject* module)
{
    ini_py_kind_enum = ini_py_make_enum("EventKind", ini_py_kinds, sizeof ini_py_kinds / sizeof ini_py_kinds[0],
                                        "What an inifile.Event is: the INI_SCAN_ numbers by their names.");
    if (ini_py_kind_enum == NULL) {
        return -1;
    }
    /* PyModule_AddObject takes over a reference when it succeeds and none when it fails. The extra
       one goes to the module, the first stays with the static, and on failure the extra one is
       given back. */
    Py_INCREF(ini_py_kind_enum);
    if (PyModule_AddObject(module, "EventKind", ini_py_kind_enum) < 0) {
        Py_DECREF(ini_py_kind_enum);
        return -1;
    }
    for (size_t i = 0; i < sizeof ini_py_kinds / sizeof ini_py_kinds[0]; ++i) {
        long kind = ini_py_kinds[i].value;
        /* The members are looked up here once, so that a scan of many lines takes a ready object
           per event. */
        ini_py_kind_members[kind] = PyObject_CallFunction(ini_py_kind_enum, "l", kind);
        if (ini_py_kind_members[kind] == NULL) {
            return -1;
        }
    }
    ini_py_event_type = (PyObject*)PyStructSequence_NewType(&ini_py_event_desc);
    if (ini_py_event_type == NULL) {
        return -1;
    }
    Py_INCREF(ini_py_event_type);
    if (PyModule_AddObject(module, "Event", ini_py_event_type) < 0) {
        Py_DECREF(ini_py_event_type);
        return -1;
    }
    /* The iterator's type is no name of the module: scan alone makes one. */
    ini_py_scan_type = PyType_FromSpec(&ini_py_scan_kind);
    return ini_py_scan_type != NULL ? 0 : -1;
}

/* Becomes inifile.LayerState, by which ini_py_layers turns a layer's state number into a member. A
   state without a row here would make that call fail with ValueError. */
static const struct IniPyConstant ini_py_layer_states[] = {
    INI_PY_NAMED(INI_LAYER_, READ),
    INI_PY_NAMED(INI_LAYER_, MISSING),
    INI_PY_NAMED(INI_LAYER_, MASKED),
    INI_PY_NAMED(INI_LAYER_, OVERRIDDEN),
};

static PyStructSequence_Field ini_py_layer_fields[] = {
    {"file", "the layer's file name"},
    {"state", "an inifile.LayerState: READ, MISSING, MASKED or OVERRIDDEN"},
    {NULL, NULL},
};

/* The 2 has to match the number of fields above and the size of the array in ini_py_layers. */
static PyStructSequence_Desc ini_py_layer_desc = {
    "inifile.Layer",
    "One file of a store of layers, as Store.layers() lists it.",
    ini_py_layer_fields,
    2,
};

static PyStructSequence_Field ini_py_origin_fields[] = {
    {"file", "the file that holds the assignment; None where none holds it yet"},
    {"line", "its line there, 1 for the first; None where no line is known"},
    {"layer", "its layer's index, 0 the lowest (0 in a store of one file)"},
    {"wins", "True for the assignment that a lookup gives"},
    {NULL, NULL},
};

/* The 4 has to match the fields above and the items that ini_py_origins fills. */
static PyStructSequence_Desc ini_py_origin_desc = {
    "inifile.Origin",
    "One assignment of a key, as Store.origins() gives it.",
    ini_py_origin_fields,
    4,
};

/* A struct sequence type of `desc`, added to the module under `name`. */
static int ini_py_add_struct_type(PyObject* module, const char* name, PyStructSequence_Desc* desc, PyObject** type)
{
    *type = (PyObject*)PyStructSequence_NewType(desc);
    if (*type == NULL) {
        return -1;
    }
    /* One reference for the module and one for the static that type points to, as with the
       enumerations. */
    Py_INCREF(*type);
    if (PyModule_AddObject(module, name, *type) < 0) {
        Py_DECREF(*type);
        return -1;
    }
    return 0;
}

/* The layers' types: LayerState, Layer and Origin. */
static int ini_py_add_layer_types(PyObject* module)
{
    /* Made before the struct types for no need of theirs: the Layer type does not refer to it, and
       ini_py_layers uses both only after the import. */
    ini_py_layer_state_enum =
        ini_py_make_enum("LayerState", ini_py_layer_states, sizeof ini_py_layer_states / sizeof ini_py_layer_states[0],
                         "What a layer of inifile.Layers is: the INI_LAYER_ numbers by their names.");
    if (ini_py_layer_state_enum == NULL) {
        return -1;
    }
    Py_INCREF(ini_py_layer_state_enum);
    if (PyModule_AddObject(module, "LayerState", ini_py_layer_state_enum) < 0) {
        Py_DECREF(ini_py_layer_state_enum);
        return -1;
    }
    if (ini_py_add_struct_type(module, "Layer", &ini_py_layer_desc, &ini_py_layer_type) < 0 ||
        ini_py_add_struct_type(module, "Origin", &ini_py_origin_desc, &ini_py_origin_type) < 0) {
        return -1;
    }
    return 0;
}

/* A class of error, added to the module under its name after "inifile."
 * (the class keeps a reference of its own in its static). */
static PyObject* ini_py_make_error(PyObject* module, const char* full_name, const char* doc, PyObject* base,
                                   PyObject* kind)
{
    /* With a second base the class belongs to two families: NotFoundError derives from FileError
       and FileNotFoundError, so an except clause for either catches it. */
    PyObject* bases = kind != NULL ? PyTuple_Pack(2, base, kind) : PyTuple_Pack(1, base);
    if (bases == NULL) {
        return NULL;
    }
    PyObject* cls = PyErr_NewExceptionWithDoc(full_name, doc, bases, NULL);
    Py_DECREF(bases);
    if (cls == NULL) {
        return NULL;
    }
    /* Afterwards there are two references, one meant for the module and one for the caller's
       static; when adding to the module fails, both are released. */
    Py_INCREF(cls);
    /* The module's name for the class is what follows the first dot, so inifile.Error is added as
       Error. full_name must contain a dot, which PyErr_NewExceptionWithDoc requires as well. */
    if (PyModule_AddObject(module, strchr(full_name, '.') + 1, cls) < 0) {
        Py_DECREF(cls);
        Py_DECREF(cls);
        return NULL;
    }
    return cls;
}

static int ini_py_add_type(PyObject* module, const char* name, PyType_Spec* kind, PyObject** type)
{
    *type = PyType_FromSpec(kind);
    if (*type == NULL) {
        return -1;
    }
    /* The same sharing of references as in ini_py_add_struct_type, for a type built from a spec. */
    Py_INCREF(*type);
    if (PyModule_AddObject(module, name, *type) < 0) {
        Py_DECREF(*type);
        return -1;
    }
    return 0;
}

/* Builds the module in one go and returns null with an error set as soon as a step fails. A
   failure releases the module; what the statics already hold is left as it is. */
PyMODINIT_FUNC PyInit__inifile(void)
{
    PyObject* module = PyModule_Create(&ini_py_module);
    if (module == NULL) {
        return NULL;
    }
    ini_py_reason_enum = ini_py_make_enum("Reason", ini_py_reasons, sizeof ini_py_reasons / sizeof ini_py_reasons[0],
                                          "Why the library refused a call: the INI_REASON_ numbers by their names.");
    if (ini_py_reason_enum == NULL) {
        Py_DECREF(module);
        return NULL;
    }
    Py_INCREF(ini_py_reason_enum);
    if (PyModule_AddObject(module, "Reason", ini_py_reason_enum) < 0) {
        Py_DECREF(ini_py_reason_enum);
        Py_DECREF(module);
        return NULL;
    }
    /* Publishes the flags as plain integers, so that options are combined in Python with the |
       operator. */
    for (size_t i = 0; i < sizeof ini_py_options / sizeof ini_py_options[0]; ++i) {
        if (PyModule_AddIntConstant(module, ini_py_options[i].name, ini_py_options[i].value) < 0) {
            Py_DECREF(module);
            return NULL;
        }
    }
    /* STRICT is the absence of all flags and so has no row in the table: ini_py_options_arg lets 0
       through because it holds no unknown bit. */
    if (PyModule_AddIntConstant(module, "STRICT", 0) < 0 ||
        PyModule_AddStringConstant(module, "__version__", ini_version()) < 0 ||
        ini_py_add_type(module, "Store", &ini_py_store_kind, &ini_py_store_type) < 0 ||
        ini_py_add_type(module, "Section", &ini_py_section_kind, &ini_py_section_type) < 0 ||
        ini_py_add_scan_types(module) < 0 || ini_py_add_layer_types(module) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    /* Has to come before the other error classes, which are given it as their base. */
    ini_py_error = ini_py_make_error(module, "inifile.Error",
                                     "A refusal or a failed load: .reason (an inifile.Reason), .line (of a load,\n"
                                     "or of the assignment that shadows an edit), .section, .key, .errno and .file\n"
                                     "(the layer that failed or shadows) where they apply, the library's text as\n"
                                     "the message.",
                                     PyExc_Exception, NULL);
    if (ini_py_error == NULL) {
        Py_DECREF(module);
        return NULL;
    }
    ini_py_file_error = ini_py_make_error(module, "inifile.FileError", "A file that cannot be opened, read or written.",
                                          ini_py_error, PyExc_OSError);
    /* The || chain runs from left to right and stops at the first failure. FileError is made ahead
       of it, because NotFoundError, IsFolderError and AccessError take it as their base; the last
       three derive from Error directly. */
    if (ini_py_file_error == NULL ||
        (ini_py_not_found_error = ini_py_make_error(module, "inifile.NotFoundError", "The file does not exist.",
                                                    ini_py_file_error, PyExc_FileNotFoundError)) == NULL ||
        (ini_py_is_folder_error = ini_py_make_error(module, "inifile.IsFolderError", "The file is a folder.",
                                                    ini_py_file_error, PyExc_IsADirectoryError)) == NULL ||
        (ini_py_access_error =
             ini_py_make_error(module, "inifile.AccessError", "The process may not read or write the file.",
                               ini_py_file_error, PyExc_PermissionError)) == NULL ||
        (ini_py_parse_error =
             ini_py_make_error(module, "inifile.ParseError", "A line breaks a rule of the format (.line).",
                               ini_py_error, PyExc_ValueError)) == NULL ||
        (ini_py_refused_error =
             ini_py_make_error(module, "inifile.RefusedError",
                               "A text that the store refuses, or that a save would not read back as it is.",
                               ini_py_error, PyExc_ValueError)) == NULL ||
        (ini_py_memory_error = ini_py_make_error(module, "inifile.NoMemoryError", "Memory could not be allocated.",
                                                 ini_py_error, PyExc_MemoryError)) == NULL) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
