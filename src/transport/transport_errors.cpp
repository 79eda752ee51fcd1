#include "transport/transport_errors.h"

#include <cstring>

#include "foundation/gbk.h"

namespace ov::transport {
namespace {

struct SErrorText {
    int code;
    const char* text;
};

const SErrorText kTexts[] = {
    {0, OV_GBK("[OVI]成功.")},
    {-1, OV_GBK("[OVI]失败.")},
    {-2, OV_GBK("[OVI]通讯超时.")},
    {-3, OV_GBK("[OVI]无法和服务器建立连接[C]，请检查服务器的IP和端口号.")},
    {-4, OV_GBK("[OVI]发送数据出错.")},
    {-5, OV_GBK("[OVI]接收数据出错.")},
    {-6, OV_GBK("[OVI]内部错误，没有结果.")},
    {-11, OV_GBK("[OVI]无法和服务器正常通讯[E]，请检查服务器的IP和端口号.")},
    {-12, OV_GBK("[OVI]无法和服务器正常通讯[L]，请检查服务器的IP和端口号.")},
    {-14, OV_GBK("[OVI]调用参数错误.")},
    {-15, OV_GBK("[OVI]已经初始化过了.")},
    {-16, OV_GBK("[OVI]初始化错误.")},
    {-17, OV_GBK("[OVI]接口还没有初始化.")},
    {-18, OV_GBK("[OVI]接口启动失败.")},
    {-19, OV_GBK("[OVI]接口停止失败.")},
    {-20, OV_GBK("[OVI]和服务器的连接还未建立，无法执行命令.")},
    {-21, OV_GBK("[OVI]接口已经启动了.")},
    {-22, OV_GBK("[OVI]定义了回调函数，无法通过API接收推送数据.")},
    {-23, OV_GBK("[OVI]无法创建连接的socket套接字，连接失败.")},
    {-24, OV_GBK("[OVI]无法解析域名，请检查服务器地址设置是否正确，连接失败.")},
    {-25, OV_GBK("[OVI]SOCKS代理不支持域名，连接失败.")},
    {-26, OV_GBK("[OVI]无法连接SOCKS代理服务器，可能SOCKS代理服务器没开或者设置错误，连接失败.")},
    {-27, OV_GBK("[OVI]无法向SOCKS代理服务器发送数据，连接失败.")},
    {-28, OV_GBK("[OVI]无法从SOCKS代理服务器接收数据，连接失败.")},
    {-29, OV_GBK("[OVI]SOCKS代理服务器密码校验失败，连接失败.")},
    {-30, OV_GBK("[OVI]服务器拒绝连接，可能服务器没开或者端口号设置不对，连接失败.")},
    {-31, OV_GBK("[OVI]服务器没有找到，可能是服务器地址设置错误，连接超时.")},
    {-32, OV_GBK("[OVI]没有能够到达服务器的路由，可能本地网络设置有问题，连接失败.")},
    {-33, OV_GBK("[OVI]无法连接HTTP代理服务器，可能HTTP代理服务器没开或者设置错误，连接失败.")},
    {-34, OV_GBK("[OVI]无法向HTTP代理服务器发送数据，连接失败.")},
    {-35, OV_GBK("[OVI]无法从HTTP代理服务器接收数据，连接失败.")},
    {-36, OV_GBK("[OVI]HTTP代理服务器密码校验失败，连接失败.")},
    {-100, OV_GBK("[OVI]系统错误，连接号越界，无法进行操操作.")},
    {-1000, OV_GBK("[OVI]检查到退出信号1.")},
    {-1001, OV_GBK("[OVI]检查到退出信号2.")},
};

}  // namespace

const char* ErrorText(int code)
{
    for (const auto& row : kTexts) {
        if (row.code == code) {
            return row.text;
        }
    }
    return kTexts[1].text;
}

int CopyErrorText(int code, char* buffer, size_t size)
{
    if (buffer != nullptr && size > 0) {
        const char* text = ErrorText(code);
        size_t n = std::strlen(text);
        if (n > size - 1) {
            n = size - 1;
        }
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
    return code;
}

}  // namespace ov::transport
